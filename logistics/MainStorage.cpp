/*
 * Holds a stock of goods between 0 and a capacity, saves it, and mirrors it in labels, a picture
 * and an empty notice. A change of stock goes through Held, or is set straight to the capacity,
 * then updates notice and picture and saves; saving also rewrites the labels. An upgrade touches
 * only capacity, level and price, each under its own save key. The keys are built from id, so id
 * must be set before OnCreate reads them.
 */
#include "logistics/MainStorage.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/GameBalance.h"
#include "core/SaveKeys.h"
#include "host/AppContext.h"
#include "host/GameObject.h"
#include "host/Image.h"
#include "host/Text.h"
#include "platform/Localization.h"
#include "platform/Store.h"

namespace dulcora {

namespace {

// The highest level an upgrade reaches, so that the level shown (level + 1)
// stays in range.
constexpr int kTopStorageLevel = std::numeric_limits<int>::max() - 1;

}  // namespace

void MainStorage::OnCreate() {
  Store& store = *app().services().store;
  mainStorage = store.GetInt(SaveKeys::MainStorage(id));
  _levelMainStorage = store.GetInt(SaveKeys::LevelMainStorage(id));
  // Until a first upgrade has saved a capacity and a price, the values the object already has must
  // stand, so each key is checked before it is read.
  if (store.HasKey(SaveKeys::MainStorageVolume(id)))
    mainStorageVolume = store.GetInt(SaveKeys::MainStorageVolume(id));
  if (store.HasKey(SaveKeys::MainStorageCostUpgrade(id)))
    _costUpgrade = store.GetInt(SaveKeys::MainStorageCostUpgrade(id));
  UpdateText();
  CheckStorageMessage();
}

void MainStorage::AddMainStorage(int value) {
  // The sum is formed in 64 bits, so a huge value cannot overflow before Held limits it: 18 + 5
  // with capacity 20 gives 20.
  mainStorage = Held(static_cast<std::int64_t>(mainStorage) + value);
  CheckStorageMessage();
  SaveStorage();
}

void MainStorage::UseMainStorage(int value) {
  // A negative value adds stock here, but an empty storage ignores the call altogether.
  if (mainStorage >= 1) mainStorage = Held(static_cast<std::int64_t>(mainStorage) - value);
  CheckStorageMessage();
  SaveStorage();
}

void MainStorage::FullMainStorage() {
  mainStorage = mainStorageVolume;
  CheckStorageMessage();
  SaveStorage();
}

std::int32_t MainStorage::GrownCost(std::int32_t cost) {
  // The growth is single precision, as the price has always been computed.
  const float grown = static_cast<float>(cost) * 1.3f;
  // The fraction is dropped, not rounded: 169 grows to 219.7 and becomes 219.
  return GameBalance::Truncate(static_cast<double>(grown));
}

void MainStorage::UpgradeMainStorage() {
  // Near the top of int the capacity stops instead of overflowing. It never shrinks here, so the
  // stock needs no new clamp.
  mainStorageVolume = static_cast<int>(std::min<std::int64_t>(
      static_cast<std::int64_t>(mainStorageVolume) + 10, std::numeric_limits<int>::max()));
  if (_levelMainStorage < kTopStorageLevel) _levelMainStorage += 1;
  _costUpgrade = GrownCost(_costUpgrade);
  Store& store = *app().services().store;
  store.SetInt(SaveKeys::MainStorageVolume(id), mainStorageVolume);
  store.SetInt(SaveKeys::LevelMainStorage(id), _levelMainStorage);
  store.SetInt(SaveKeys::MainStorageCostUpgrade(id), _costUpgrade);
  UpdateText();
}

void MainStorage::UpdateText() {
  if (levelDisplayText) {
    const Localization* localization = app().services().localization;
    const std::string term = localization != nullptr ? localization->Term("Level") : "Level";
    levelDisplayText->SetText(term + "<br>" +
                              std::to_string(static_cast<std::int64_t>(_levelMainStorage) + 1));
  }
  const std::string stock = std::to_string(mainStorage);
  if (_mainStorageDisplayText) _mainStorageDisplayText->SetText(stock);
  if (_shopMainStorageDisplayText) _shopMainStorageDisplayText->SetText(stock);
}

void MainStorage::CheckStorageMessage() {
  if (emptyStorageMessage) emptyStorageMessage->SetActive(mainStorage <= 0);
  if (shopStorageView && !stageShopView.empty()) {
    const int last = static_cast<int>(stageShopView.size()) - 1;
    // The stock itself is the index: with six pictures, 4 shows index 4 and 30 shows index 5. An
    // empty list is skipped above because the upper bound would be -1.
    shopStorageView->SetSprite(stageShopView[std::clamp(mainStorage, 0, last)]);
  }
}

// A negative capacity counts as 0, since clamp needs a lower bound no higher than the upper one.
int MainStorage::Held(std::int64_t stock) const {
  return static_cast<int>(
      std::clamp<std::int64_t>(stock, 0, std::max<std::int64_t>(mainStorageVolume, 0)));
}

void MainStorage::SaveStorage() {
  app().services().store->SetInt(SaveKeys::MainStorage(id), mainStorage);
  UpdateText();
}

}  // namespace dulcora
