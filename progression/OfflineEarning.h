#pragma once
#include <optional>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class FactoryLineSeller;
class OpenShopLine;
class ShopLine;
class Text;
class Wallet;

// Pays for the time the game was closed. Pausing and quitting note the time;
// the next scene start works out what the managed shop lines would have
// sold since (at most three hours' worth) and offers it: collected as it is,
// doubled through an ad, or forfeited by closing the window.
class OfflineEarning final : public Component {
  DULCORA_COMPONENT(OfflineEarning)
 public:
  // Shorter absences pay nothing; longer ones pay this many minutes at most.
  static constexpr double kMinimumMinutes = 3.0;
  static constexpr double kCapMinutes = 180.0;
  static constexpr double kButtonDelay = 3.0;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;
  void OnPause(bool paused) override;
  void OnQuit() override;

  void CollectMoney(int adsCoefficient);
  void OpenOfflineEarnWrapper();
  void CloseWindow();
  void SaveOfflineTime();
  // Seconds from the saved time to now on the local clock; 0 without one.
  double GetOfflineTime();

  ObjectRef offlineWrapper;
  ObjectRef offlineButton;
  Ref<Text> offlineEarnDisplayText;
  Ref<Text> offlineEarnGameDisplayText;
  std::vector<Ref<ShopLine>> shopLines;
  Ref<FactoryLineSeller> lineManager;
  Ref<OpenShopLine> _openShopLine;
  double _offlineMoneyEarn = 0;
  Ref<Wallet> _wallet;

 private:
  std::optional<double> OfflineSeconds();
  Routine DelayOfflineWrapperShow();
};

}  // namespace dulcora
