/*
 * Keeps the balance in memory and in the store in step. OnCreate loads it and looks up the HUD
 * object; each change then goes to memory, the store, the listeners and, for income, the HUD's
 * experience operation, in that order.
 */
#include "core/Wallet.h"

#include "core/SaveKeys.h"
#include "core/SavedAmount.h"
#include "host/AppContext.h"
#include "host/GameObject.h"
#include "host/OpTable.h"
#include "host/Scene.h"

namespace dulcora {

namespace {

constexpr std::string_view kGameUI = "GameUI";
constexpr std::string_view kSetCurrentExp = "SetCurrentExp";

}  // namespace

void Wallet::Fields(FieldVisitor& f) {
  f("_money", _money);
  f("MoneyChange", MoneyChange);
  f("_gameUI", _gameUI);
}

void Wallet::Ops(OpBinder& b) {
  b("GetMoney", &Wallet::GetMoney);
  b("SetMoney", &Wallet::SetMoney);
  b("SaveMoney", &Wallet::SaveMoney);
}

void Wallet::OnCreate() {
  const Services& s = app().services();
  if (auto saved = SavedAmount::Load(*s.store, *s.culture, s.log, SaveKeys::Money(),
                                     SaveKeys::MoneyUnreadable())) {
    _money = *saved;
  }
  _gameUI = scene().FindObjectWithComponent(kGameUI);
}

void Wallet::SetMoney(double amount) {
  _money += amount;
  SaveMoney();
  MoneyChange.Invoke(_money);
  // Runs last, so listeners still see the experience from before this change. For -40 or 0 nothing
  // is credited, and a missing HUD just skips the call.
  if (amount > 0) {
    if (GameObject* hud = _gameUI.get())
      if (Component* ui = hud->GetComponentByName(kGameUI))
        OpTable::Call(*ui, kSetCurrentExp, {amount});
  }
}

void Wallet::SaveMoney() {
  const Services& s = app().services();
  SavedAmount::Save(*s.store, *s.culture, SaveKeys::Money(), _money);
}

}  // namespace dulcora
