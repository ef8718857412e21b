#pragma once
#include "host/Component.h"

namespace dulcora {

// Where a UI object sits on the screen: an anchor as a fraction of the screen
// (0,0 bottom left; 1,1 top right), an offset and a size in reference pixels
// of the 1080x1920 portrait screen.
class ScreenPlacement final : public Component {
  DULCORA_COMPONENT(ScreenPlacement)
 public:
  void Fields(FieldVisitor& f) override {
    f("anchor", anchor);
    f("offset", offset);
    f("size", size);
  }
  void SetOffset(Vec2 o);

  Vec2 anchor{0.5f, 0.5f};
  Vec2 offset{};
  Vec2 size{200, 100};
};

}  // namespace dulcora
