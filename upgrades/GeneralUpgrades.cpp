/*
 * Runs one button that offers a single upgrade at a time and walks round the sellers, the main
 * storage, the machines and the trucks. The target is a pair: _generalObject holds the kind and
 * _innerObject the line index. Methods that move the target change this pair and then call
 * SelectUpgradeComponent, which passes over closed lines, points the matching window at the line
 * and copies its price and level for the labels. Upgrade buys through the window of the current
 * kind, so payment and level-up stay there.
 */
#include "upgrades/GeneralUpgrades.h"

#include <algorithm>
#include <string>

#include "core/ComponentsManager.h"
#include "core/FormatMoneys.h"
#include "core/PlayerData.h"
#include "core/Wallet.h"
#include "host/AppContext.h"
#include "host/Button.h"
#include "host/Image.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "shop/OpenShopLine.h"
#include "upgrades/CarStorageUpgrade.h"
#include "upgrades/UpgradeFactory.h"
#include "upgrades/UpgradeMainStorage.h"
#include "upgrades/UpgradeWindowParts.h"
#include "upgrades/UpgradesManager.h"

namespace dulcora {

void GeneralUpgrades::Fields(FieldVisitor& f) {
  f("generalUpgardeButton", generalUpgardeButton);
  f("mainImage", mainImage);
  f("arrowIcon", arrowIcon);
  f("priceDisplayText", priceDisplayText);
  f("levelDisplayText", levelDisplayText);
  f("targetDisplayText", targetDisplayText);
  f("shopUpgradeImages", shopUpgradeImages);
  f("carUpgradeImages", carUpgradeImages);
  f("mainStorage", mainStorage);
  f("factoryUpgradeImages", factoryUpgradeImages);
  f("_generalObject", _generalObject);
  f("_innerObject", _innerObject);
  f("_openShopLine", _openShopLine);
  f("_priceUpgrade", _priceUpgrade);
  f("_levelObject", _levelObject);
  f("_tempCounter", _tempCounter);
}

void GeneralUpgrades::Ops(OpBinder& b) {
  b("Upgrade", &GeneralUpgrades::Upgrade);
  b("FindCheepUpgrade", &GeneralUpgrades::FindCheepUpgrade);
  b("NextGeneralObject", &GeneralUpgrades::NextGeneralObject);
  b("SelectUpgradeComponent", &GeneralUpgrades::SelectUpgradeComponent);
  b("InteractableButton", &GeneralUpgrades::InteractableButton);
}

void GeneralUpgrades::OnSceneStart() {
  // Must be found before the first selection: without it NextOpenShopLine returns -1 and the
  // sellers would be passed over.
  _openShopLine = scene().FindObjectOfType<OpenShopLine>();
  SelectUpgradeComponent();
  if (Wallet* wallet = ComponentsManager::Of(app()).PlayerWallet(scene())) {
    // The price is read when the balance changes, not when the listener is added, so the
    // comparison follows the current selection.
    wallet->MoneyChange.AddListener(
        *this, [this](double balance) { InteractableButton(balance >= _priceUpgrade); });
  }
}

// Settles on the first open target at or after the current pair and may change both halves of it.
// If the window of the chosen kind is missing, the price and level keep their earlier values and
// the labels are written from those.
void GeneralUpgrades::SelectUpgradeComponent() {
  ComponentsManager& registry = ComponentsManager::Of(app());
  const Scene& s = scene();
  // A kind with nothing to offer at this line index passes on to the next
  // kind; the main storage is always on offer, so this ends within a cycle.
  for (int pass = 0; pass < 8; ++pass) {
    if (_generalObject == kSellers) {
      if (const int open = NextOpenShopLine(_innerObject); open >= 0) {
        _innerObject = open;
        ShowPicture(shopUpgradeImages);
        if (UpgradesManager* window = registry.UpgradesManager(s)) {
          // The window is pointed at the line first, because its price and level are those of the
          // line it is set to.
          window->SetID(_innerObject);
          _priceUpgrade = window->GetPrice();
          _levelObject = window->GetLevel();
        }
        break;
      }
      // No seller line is open from this index on. The next pass starts the main storage at index
      // 0, where it is accepted.
      _generalObject = kMainStorage;
      _innerObject = 0;
    } else if (_generalObject == kMainStorage) {
      // With an index of 1 or more, the picture, price and level set here are only passing values,
      // since the next pass replaces them with those of a machine.
      ShowPicture(mainStorage);
      if (UpgradeMainStorage* window = registry.UpgradeMainStorage(s)) {
        _priceUpgrade = window->GetPrice();
        _levelObject = window->GetLevel();
      }
      // The one main storage is a target at line index 0 only.
      if (_innerObject < 1) break;
      _generalObject = kMachines;
      _innerObject = 0;
    } else if (_generalObject == kMachines) {
      const int open = NextOpenFactoryLine(_innerObject);
      if (open < 0) {
        _generalObject = kTrucks;
        _innerObject = 0;
        continue;
      }
      _innerObject = open;
      // A line without an entry in the list keeps the picture shown before.
      if (_innerObject >= 0 && static_cast<std::size_t>(_innerObject) < factoryUpgradeImages.size())
        ShowPicture(factoryUpgradeImages[static_cast<std::size_t>(_innerObject)]);
      if (UpgradeFactory* window = registry.UpgradeFactory(s)) {
        window->_id = _innerObject;
        _priceUpgrade = window->GetPrice();
        _levelObject = window->GetLevel();
      }
      break;
    } else if (_generalObject == kTrucks) {
      const int open = NextOpenFactoryLine(_innerObject);
      if (open < 0) {
        _generalObject = kSellers;
        _innerObject = 0;
        continue;
      }
      _innerObject = open;
      ShowPicture(carUpgradeImages);
      if (CarStorageUpgrade* window = registry.CarStorageUpgrade(s)) {
        // GetPrice and GetLevel look the truck up by _id, so it has to be set before they are
        // called.
        window->_id = _innerObject;
        _priceUpgrade = window->GetPrice();
        _levelObject = window->GetLevel();
      }
      break;
    } else {
      // A kind outside the four ends the search at once. The price and level stay as they were and
      // TargetName gives an empty name.
      break;
    }
  }
  UpgradeWindowParts::SetText(priceDisplayText,
                              FormatMoneys::FormatMoney(_priceUpgrade, *app().services().culture));
  const Localization* words = app().services().localization;
  UpgradeWindowParts::SetText(levelDisplayText, (words != nullptr ? words->Term("Lvl.") : "Lvl.") +
                                                    std::to_string(_levelObject));
  UpgradeWindowParts::SetText(targetDisplayText, TargetName());
}

std::string GeneralUpgrades::TargetName() {
  const auto term = [this](const char* name) { return UpgradeWindowParts::Term(app(), name); };
  // Lines are shown from 1, so index 0 reads as 1. The sum is done in 64 bits so that it cannot
  // overflow.
  const std::string line = " " + std::to_string(static_cast<std::int64_t>(_innerObject) + 1);
  switch (_generalObject) {
    case kSellers:
      return term("Seller") + line;
    case kMainStorage:
      return term("Main storage");
    case kMachines:
      return term("Machine") + line;
    case kTrucks:
      return term("Truck") + line;
    default:
      return {};
  }
}

void GeneralUpgrades::Upgrade() {
  ComponentsManager& registry = ComponentsManager::Of(app());
  const Scene& s = scene();
  // Each window checks the balance against its own price.
  switch (_generalObject) {
    case kSellers:
      if (UpgradesManager* window = registry.UpgradesManager(s)) window->UpgradeSeller();
      break;
    case kMainStorage:
      if (UpgradeMainStorage* window = registry.UpgradeMainStorage(s)) window->UpgradeButton();
      break;
    case kMachines:
      if (UpgradeFactory* window = registry.UpgradeFactory(s)) window->UpgradeFactoryButton();
      break;
    case kTrucks:
      if (CarStorageUpgrade* window = registry.CarStorageUpgrade(s)) window->UpgradeStorage();
      break;
    default:
      break;
  }
  // A press gives FindCheepUpgrade its full number of skips again.
  _tempCounter = 0;
  // On to the next target whether or not the purchase was made.
  _innerObject = UpgradeWindowParts::Incremented(_innerObject);
  SelectUpgradeComponent();
}

// Moves off a target the balance does not cover, one kind per call, and stops after kSkips moves
// until Upgrade resets the counter. An affordable target stays and uses up no skip.
void GeneralUpgrades::FindCheepUpgrade() {
  if (_tempCounter >= kSkips) return;
  if (Balance() >= _priceUpgrade) return;
  // The line index stays: a skip from truck k lands on the seller of line k.
  _generalObject = NextKind(_generalObject);
  SelectUpgradeComponent();
  ++_tempCounter;
  if (Log* log = app().services().log) log->Write("TEMP COUNTER" + std::to_string(_tempCounter));
}

// Unlike FindCheepUpgrade, this ignores the balance and the skip counter and starts the next kind
// at its first line.
void GeneralUpgrades::NextGeneralObject() {
  _generalObject = NextKind(_generalObject);
  _innerObject = 0;
  SelectUpgradeComponent();
}

// Only the alpha changes between the two looks. Pictures and texts are dimmed here one by one,
// along with switching the button itself.
void GeneralUpgrades::InteractableButton(bool isActive) {
  const Color look{255, 255, 255, isActive ? std::uint8_t{255} : kDimmedAlpha};
  if (Image* image = mainImage.get()) image->SetColor(look);
  if (Image* arrow = arrowIcon.get()) arrow->SetColor(look);
  if (Text* price = priceDisplayText.get()) price->SetColor(look);
  if (Text* level = levelDisplayText.get()) level->SetColor(look);
  if (Button* button = generalUpgardeButton.get()) button->SetInteractable(isActive);
}

// A missing wallet counts as a balance of 0.
double GeneralUpgrades::Balance() {
  Wallet* wallet = ComponentsManager::Of(app()).PlayerWallet(scene());
  return wallet != nullptr ? wallet->GetMoney() : 0.0;
}

void GeneralUpgrades::ShowPicture(const std::string& picture) {
  if (Image* image = mainImage.get()) image->SetSprite(picture);
}

// The search includes the starting index itself, and a negative start is treated as 0. The result
// is -1 when no line from there on is open or the shop component is missing.
int GeneralUpgrades::NextOpenShopLine(std::int32_t from) {
  OpenShopLine* shops = _openShopLine.get();
  if (shops == nullptr) return -1;
  for (int i = std::max<std::int32_t>(from, 0); i < OpenShopLine::kLines; ++i)
    if (shops->GetShopStatus(i) > 0) return i;
  return -1;
}

int GeneralUpgrades::NextOpenFactoryLine(std::int32_t from) {
  const PlayerData* player = ComponentsManager::Of(app()).PlayerData(scene());
  for (int i = std::max<std::int32_t>(from, 0); i < PlayerData::kFactoryLines; ++i)
    if (i == 0 || (player != nullptr && player->_openedFactoryLine[static_cast<std::size_t>(i)] > 0))
      return i;
  return -1;
}

// Relies on the kinds being consecutive numbers from kSellers to kTrucks. The last kind, and any
// value outside that range, leads back to the sellers.
std::int32_t GeneralUpgrades::NextKind(std::int32_t kind) {
  return kind >= kTrucks || kind < kSellers ? kSellers : kind + 1;
}

}  // namespace dulcora
