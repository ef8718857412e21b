/*
 * Translates the label once, at creation, if it has a term.
 */
#include "host/View.h"

#include "host/GameObject.h"
#include "host/Host.h"
#include "platform/Localization.h"

namespace dulcora {

void View::OnCreate() {
  if (term.empty()) return;
  const Localization* l = app().services().localization;
  if (l == nullptr) return;
  // A label that doesn't start with the term is replaced whole.
  const std::string rest = label.starts_with(term) ? label.substr(term.size()) : std::string();
  label = l->Term(term) + rest;
  gameObject().Touch();
}

}  // namespace dulcora
