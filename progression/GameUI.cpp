#include "progression/GameUI.h"

#include "core/FormatMoneys.h"
#include "core/SaveKeys.h"
#include "core/SavedAmount.h"
#include "core/Wallet.h"
#include "host/AppContext.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "platform/Analytics.h"

namespace dulcora {

void GameUI::Fields(FieldVisitor& f) {
  f("MoneyDisplayText", MoneyDisplayText);
  f("_currLevelExp", _currLevelExp);
  f("_wallet", _wallet);
}

void GameUI::Ops(OpBinder& b) {
  b("SetCurrentExp", &GameUI::SetCurrentExp);
}

void GameUI::OnCreate() {
  _wallet = scene().FindObjectOfType<Wallet>();
  if (Wallet* wallet = _wallet.get()) {
    wallet->MoneyChange.AddListener(*this, [this](double total) { ShowMoney(total); });
  }
  const Services& s = app().services();
  if (auto saved = SavedAmount::Load(*s.store, *s.culture, s.log, SaveKeys::CurrLevelExp(),
                                     SaveKeys::CurrLevelExpUnreadable())) {
    _currLevelExp = *saved;
  }
}

void GameUI::OnSceneStart() {
  if (Wallet* wallet = _wallet.get()) ShowMoney(wallet->GetMoney());
  if (PublisherSdk* publisher = app().services().publisher) publisher->GameStart();
}

void GameUI::SetCurrentExp(double _exp) {
  _currLevelExp += _exp;
  const Services& s = app().services();
  SavedAmount::Save(*s.store, *s.culture, SaveKeys::CurrLevelExp(), _currLevelExp);
}

void GameUI::ShowMoney(double total) {
  Text* label = MoneyDisplayText.get();
  if (label == nullptr) return;
  // The short format gives "" for nothing; the HUD shows a plain zero.
  label->SetText(total > 0 ? FormatMoneys::FormatMoney(total, *app().services().culture) : "0");
}

}  // namespace dulcora
