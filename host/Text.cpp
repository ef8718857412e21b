#include "host/Text.h"

#include "host/GameObject.h"

namespace dulcora {

void Text::SetText(std::string value) {
  if (text == value) return;
  text = std::move(value);
  gameObject().Touch();
}

void Text::SetColor(Color c) {
  if (color == c) return;
  color = c;
  gameObject().Touch();
}

}  // namespace dulcora
