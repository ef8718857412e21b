#pragma once
#include <cstdint>
#include <vector>

#include "host/Component.h"
#include "host/Math.h"
#include "shop/ExpandShopDetails.h"

namespace dulcora {

class Button;
class ParticleSystem;
class Text;
class Wallet;

// The shop's size. It grows from level 0 to level 3; each step moves the wall
// back, swaps the floor and reveals the area of one more shop line, whose buy
// control then shows unless the line was bought already.
class ExpandShop final : public Component {
  DULCORA_COMPONENT(ExpandShop)
 public:
  static constexpr std::int32_t kTopLevel = 3;
  // The wall's x at level 0; every level moves it back by one.
  static constexpr float kWallStart = 1.8f;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;

  void OpenWindow();
  void BuyExpandShopButton();
  // The next level without payment (after a purchase, or as an ad's reward).
  void AdsOpen();
  void CheckShopLevel();

  std::int32_t _shopLevel = 0;
  std::vector<ExpandShopDetails> shopDetails;
  Ref<Text> priceDisplayText;
  Ref<Text> priceWorldSpaceButtonText;
  ObjectRef expandShopWindow;
  ObjectRef worldSpaceButton;
  // The scene button's local position at levels 0, 1 and 2.
  std::vector<Vec3> worldSpaceButtonPosition;
  Ref<Button> _button;
  ObjectRef wallTransform;
  Ref<ParticleSystem> dustWall;
  // The window's rewarded-ad offer of the next level: gone with the top level,
  // where a watched video would pay nothing.
  ObjectRef adsButton;
  bool isOpen = false;
  Ref<Wallet> _wallet;

 private:
  // The entry of the next level, if the scene has one.
  const ExpandShopDetails* Next() const;
};

}  // namespace dulcora
