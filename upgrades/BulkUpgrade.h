#pragma once
#include <cstdint>

#include "host/Component.h"

namespace dulcora {

class Text;
class Wallet;

// "×10" and "Max" beside an upgrade window's buy button: the window's own
// paid upgrade pressed that many times in one go (Max: as many as the money
// covers), each press exactly as the buy button makes it (price, progress
// counter, sounds, events), stopping at the first the money does not cover.
// The button shows what the presses cost together.
class BulkUpgrade final : public Component {
  DULCORA_COMPONENT(BulkUpgrade)
 public:
  // Max stops here, whatever the money.
  static constexpr std::int32_t kMostPresses = 1000;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;
  void OnFrame(float dt) override;

  void Buy();

  struct Plan {
    std::int32_t presses = 0;  // ×10: 10; Max: as many as the money covers
    double total = 0;          // what those presses cost together
    bool affordable = false;   // the money covers the first one
  };
  Plan Planned();

  // The object with the upgrade window's component.
  ObjectRef window;
  // Presses per go; 0 for Max.
  std::int32_t count = 10;
  Ref<Text> priceDisplayText;
  Ref<Wallet> _wallet;

 private:
  // The price of the press `ahead` presses from now; negative when the
  // window has nothing to sell.
  double PriceAhead(std::int32_t ahead);
  // One press of the window's paid upgrade.
  void Press();
};

}  // namespace dulcora
