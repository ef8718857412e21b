#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class PlayerData;
class Text;
class Wallet;

// The purchase of further factory lines. Each entry shows one of three looks:
// locked (price and unlock level), available (the buy control) or bought (the
// working line instead of its dark placeholder). Looks only move forward and
// are worked out again at scene start, after a purchase and at every level-up.
class FactoryManager final : public Component {
  DULCORA_COMPONENT(FactoryManager)
 public:
  // Entry i is factory line i; line 0 is owned from the start, so the
  // entries that become available by level are 1 to 4.
  static constexpr int kFirstBoughtEntry = 1;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;
  // A text of the locale tables, as written where there are none.
  std::string Term(std::string_view term);

  void BuyFactory(int id);
  void CheckFactory();
  void UpdateText();

  std::vector<std::int32_t> _factoryPrice;
  // As the player sees levels (stored level + 1).
  std::vector<std::int32_t> levelToOpen;
  std::vector<Ref<Text>> priceDisplayText;
  std::vector<Ref<Text>> levelDisplayText;
  std::vector<ObjectRef> _unloksItems;
  std::vector<ObjectRef> _unlokedItems;
  std::vector<ObjectRef> _factoryObjects;
  std::vector<ObjectRef> _factoryBlackObjects;
  Ref<PlayerData> _playerData;
  Ref<Wallet> _wallet;

 private:
  bool Bought(int entry) const;
};

}  // namespace dulcora
