#pragma once
#include "host/Component.h"

namespace dulcora {

// The material of an object's surface; the game scrolls its texture.
class MaterialView final : public Component {
  DULCORA_COMPONENT(MaterialView)
 public:
  void Fields(FieldVisitor& f) override {
    f("texture", texture);
    f("textureOffset", textureOffset);
  }
  void SetTextureOffset(Vec2 offset);

  std::string texture;
  Vec2 textureOffset{};
};

}  // namespace dulcora
