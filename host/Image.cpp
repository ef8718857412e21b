/*
 * Setters that store an image's new look and touch its object only when the value changes.
 */
#include "host/Image.h"

#include <algorithm>

#include "host/GameObject.h"

namespace dulcora {

void Image::SetSprite(std::string name) {
  if (sprite == name) return;
  sprite = std::move(name);
  gameObject().Touch();
}

void Image::SetColor(Color c) {
  if (color == c) return;
  color = c;
  gameObject().Touch();
}

void Image::SetFillAmount(float amount) {
  const float clamped = std::clamp(amount, 0.0f, 1.0f);
  // Compared after clamping, so 1.5 on a full bar changes nothing.
  if (fillAmount == clamped) return;
  fillAmount = clamped;
  gameObject().Touch();
}

}  // namespace dulcora
