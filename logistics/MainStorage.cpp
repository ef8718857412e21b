#include "logistics/MainStorage.h"

#include <algorithm>

#include "core/GameBalance.h"
#include "core/SaveKeys.h"
#include "host/GameObject.h"
#include "host/Host.h"
#include "platform/Localization.h"
#include "platform/Store.h"

namespace dulcora {

void MainStorage::OnCreate() {
  Store& store = *app().services().store;
  mainStorage = store.GetInt(SaveKeys::MainStorage(id));
  _levelMainStorage = store.GetInt(SaveKeys::LevelMainStorage(id));
  if (store.HasKey(SaveKeys::MainStorageVolume(id)))
    mainStorageVolume = store.GetInt(SaveKeys::MainStorageVolume(id));
  if (store.HasKey(SaveKeys::MainStorageCostUpgrade(id)))
    _costUpgrade = store.GetInt(SaveKeys::MainStorageCostUpgrade(id));
  UpdateText();
  CheckStorageMessage();
}

void MainStorage::AddMainStorage(int value) {
  mainStorage += value;
  CheckStorageMessage();
  SaveStorage();
}

void MainStorage::UseMainStorage(int value) {
  if (mainStorage >= 1) mainStorage -= value;
  CheckStorageMessage();
  SaveStorage();
}

void MainStorage::FullMainStorage() {
  mainStorage = mainStorageVolume;
  CheckStorageMessage();
  SaveStorage();
}

void MainStorage::UpgradeMainStorage() {
  mainStorageVolume += 10;
  _levelMainStorage += 1;
  // The growth is single precision, as the price has always been computed.
  const float grown = static_cast<float>(_costUpgrade) * 1.3f;
  _costUpgrade = GameBalance::Truncate(static_cast<double>(grown));
  Store& store = *app().services().store;
  store.SetInt(SaveKeys::MainStorageVolume(id), mainStorageVolume);
  store.SetInt(SaveKeys::LevelMainStorage(id), _levelMainStorage);
  store.SetInt(SaveKeys::MainStorageCostUpgrade(id), _costUpgrade);
  UpdateText();
}

void MainStorage::UpdateText() {
  if (levelDisplayText)
    levelDisplayText->SetText(app().services().localization->Term("Level") + "<br>" +
                              std::to_string(_levelMainStorage + 1));
  const std::string stock = std::to_string(mainStorage);
  if (_mainStorageDisplayText) _mainStorageDisplayText->SetText(stock);
  if (_shopMainStorageDisplayText) _shopMainStorageDisplayText->SetText(stock);
}

void MainStorage::CheckStorageMessage() {
  if (emptyStorageMessage) emptyStorageMessage->SetActive(mainStorage <= 0);
  if (shopStorageView && !stageShopView.empty()) {
    const int last = static_cast<int>(stageShopView.size()) - 1;
    shopStorageView->SetSprite(stageShopView[std::clamp(mainStorage, 0, last)]);
  }
}

void MainStorage::SaveStorage() {
  app().services().store->SetInt(SaveKeys::MainStorage(id), mainStorage);
  UpdateText();
}

}  // namespace dulcora
