#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class Button;
class Image;
class OpenShopLine;
class Text;

// The cheapest-upgrade button. It offers one upgrade target at a time (a
// shop line's seller, the main storage, a factory machine or a truck), buys
// it through that target's window without opening it, and then moves on
// along a fixed cycle of all open targets. A skip moves on to the next kind
// of target when the current one is too dear, at most four times between
// purchases. It is pressable only while the balance covers the price.
class GeneralUpgrades final : public Component {
  DULCORA_COMPONENT(GeneralUpgrades)
 public:
  // Target kinds, in the order of the cycle.
  static constexpr std::int32_t kSellers = 0;
  static constexpr std::int32_t kMainStorage = 1;
  static constexpr std::int32_t kMachines = 2;
  static constexpr std::int32_t kTrucks = 3;
  // Skips allowed between two purchases.
  static constexpr std::int32_t kSkips = 4;
  // Alpha of the button's look while it cannot be pressed.
  static constexpr std::uint8_t kDimmedAlpha = 150;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;

  void Upgrade();
  void FindCheepUpgrade();
  void NextGeneralObject();
  void SelectUpgradeComponent();
  void InteractableButton(bool isActive);

  Ref<Button> generalUpgardeButton;
  Ref<Image> mainImage;
  Ref<Image> arrowIcon;
  Ref<Text> priceDisplayText;
  Ref<Text> levelDisplayText;
  // Optional: names the target for the player ("Truck 2", "Main storage"),
  // which the picture alone does not for trucks and sellers.
  Ref<Text> targetDisplayText;
  std::string shopUpgradeImages;
  std::string carUpgradeImages;
  std::string mainStorage;
  std::vector<std::string> factoryUpgradeImages;
  std::int32_t _generalObject = kSellers;
  std::int32_t _innerObject = 0;
  Ref<OpenShopLine> _openShopLine;
  double _priceUpgrade = 0.0;
  std::int32_t _levelObject = 0;
  std::int32_t _tempCounter = 0;

 private:
  double Balance();
  void ShowPicture(const std::string& picture);
  // The current target as the player calls it: its kind, and its line from 1 on.
  std::string TargetName();
  // The first line index from `from` on whose checkout is open (by its saved
  // status), or -1; lines may be opened out of order.
  int NextOpenShopLine(std::int32_t from);
  // The same for factory lines: line 0 always, line i once its purchase entry i is bought.
  int NextOpenFactoryLine(std::int32_t from);
  // The kind after G, back to the sellers after the trucks.
  static std::int32_t NextKind(std::int32_t kind);
};

}  // namespace dulcora
