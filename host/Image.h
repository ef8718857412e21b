#pragma once
#include <string>

#include "host/Component.h"

namespace dulcora {

// An image: a sprite with a colour and a fill amount (bars, pictures, buttons).
class Image final : public Component {
  DULCORA_COMPONENT(Image)
 public:
  void Fields(FieldVisitor& f) override {
    f("sprite", sprite);
    f("color", color);
    f("fillAmount", fillAmount);
  }
  void SetSprite(std::string name);
  void SetColor(Color c);
  // Clamped to [0, 1].
  void SetFillAmount(float amount);

  std::string sprite;
  Color color{};
  float fillAmount = 1.0f;
};

}  // namespace dulcora
