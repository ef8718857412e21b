#include "core/PlayerData.h"

#include <limits>
#include <string>

#include "core/SaveKeys.h"
#include "host/AppContext.h"
#include "host/OpTable.h"
#include "host/Scene.h"
#include "platform/Analytics.h"
#include "platform/Log.h"
#include "platform/Store.h"

namespace dulcora {

namespace {

// The factory line purchase is reached by its type name and its operation,
// so the player data does not depend on the production code.
constexpr std::string_view kFactoryManager = "FactoryManager";
constexpr std::string_view kCheckFactory = "CheckFactory";

}  // namespace

void PlayerData::Fields(FieldVisitor& f) {
  f("_level", _level);
  f("_openedFactoryLine", _openedFactoryLine);
  f("_factoryManager", _factoryManager);
  f("_openFactoryCounter", _openFactoryCounter);
}

void PlayerData::Ops(OpBinder& b) {
  b("GetLevel", &PlayerData::GetLevel);
  b("CountOpenedFactory", &PlayerData::CountOpenedFactory);
  b("BuyFactoryData", &PlayerData::BuyFactoryData);
  b("UpgradeLevel", &PlayerData::UpgradeLevel);
}

void PlayerData::OnCreate() {
  const Store& store = *app().services().store;
  _openedFactoryLine = {};
  _level = store.GetInt(SaveKeys::Level());
  for (int i = 0; i < kFactoryLines; ++i)
    _openedFactoryLine[i] = store.GetInt(SaveKeys::OpenedFactoryLine(i));
}

void PlayerData::OnSceneStart() {
  _factoryManager = scene().FindObjectWithComponent(kFactoryManager);
}

int PlayerData::CountOpenedFactory() {
  int count = 0;
  for (const std::int32_t entry : _openedFactoryLine)
    if (entry > 0) ++count;
  _openFactoryCounter = count;
  if (Log* log = app().services().log) log->Write("FACTORY COUNTER " + std::to_string(count));
  return count;
}

void PlayerData::BuyFactoryData(int id) {
  if (id < 0 || id >= kFactoryLines) return;
  _openedFactoryLine[id] = 1;
  app().services().store->SetInt(SaveKeys::OpenedFactoryLine(id), 1);
}

void PlayerData::UpgradeLevel() {
  // Held at the top of the range rather than overflowing.
  if (_level < std::numeric_limits<std::int32_t>::max() - 1) ++_level;
  const Services& s = app().services();
  s.store->SetInt(SaveKeys::Level(), _level);
  const int shown = _level + 1;
  if (DesignEvents* events = s.designEvents)
    events->NewDesignEvent("LevelUp", static_cast<float>(shown));
  if (PublisherSdk* publisher = s.publisher) {
    publisher->SetPlayerLevel(shown);
    LevelCompleteArgs args;
    args.level = shown;
    args.attempt = 1;
    publisher->LevelComplete(args);
  }
  // The reference found at scene start is used as it is, like any looked-up one.
  if (GameObject* object = _factoryManager.get()) {
    if (Component* manager = object->GetComponentByName(kFactoryManager))
      OpTable::Call(*manager, kCheckFactory, {});
  }
}

}  // namespace dulcora
