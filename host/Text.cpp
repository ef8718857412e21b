/*
 * Changes a label's text and colour, touching its object only when the value differs.
 */
#include "host/Text.h"

#include "host/GameObject.h"
#include "host/Host.h"
#include "platform/Localization.h"

namespace dulcora {

// Without a term or a localization service, the text from the scene stays.
void Text::OnCreate() {
  if (term.empty()) return;
  if (const Localization* l = app().services().localization) SetText(l->Term(term));
}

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
