/*
 * Loads the count at creation and stores it on every Add, so Reset, which adds -count, is saved
 * too.
 */
#include "host/tests/example/TapCounter.h"

#include "host/Host.h"
#include "platform/Store.h"

namespace dulcora {

void TapCounter::OnCreate() { count = app().services().store->GetInt(saveKey); }

void TapCounter::Add(int amount) {
  count += amount;
  app().services().store->SetInt(saveKey, count);
  Show();
}

void TapCounter::Show() {
  if (label) label->SetText("Taps: " + std::to_string(count));
}

}  // namespace dulcora
