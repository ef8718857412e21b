#pragma once
#include "core/Storage.h"

namespace dulcora {

class AppContext;
class CarStorageUpgrade;
class GameUI;
class OpenShopLine;
class PlayerData;
class Scene;
class UpgradeFactory;
class UpgradeMainStorage;
class UpgradesManager;
class Wallet;

// The scene-wide services a few components reach without a reference of
// their own. One registry per application run; its entries outlive scene
// loads and refill themselves when their object is gone.
class ComponentsManager {
 public:
  static ComponentsManager& Of(AppContext& app);

  Wallet* PlayerWallet(const Scene& scene);
  ::dulcora::PlayerData* PlayerData(const Scene& scene);

  // The HUD's, the windows' and the shop-line purchase's classes are written
  // by other subsystems; these resolve in the caller, which includes the class.
  template <class T = ::dulcora::GameUI>
  T* GameUI(const Scene& scene) {
    return Entry<T>(_gameUI).GetItem(scene);
  }
  template <class T = ::dulcora::UpgradesManager>
  T* UpgradesManager(const Scene& scene) {
    return Entry<T>(_upgradesManager).GetItem(scene);
  }
  template <class T = ::dulcora::CarStorageUpgrade>
  T* CarStorageUpgrade(const Scene& scene) {
    return Entry<T>(_carStorageUpgrade).GetItem(scene);
  }
  template <class T = ::dulcora::UpgradeFactory>
  T* UpgradeFactory(const Scene& scene) {
    return Entry<T>(_upgradeFactory).GetItem(scene);
  }
  template <class T = ::dulcora::UpgradeMainStorage>
  T* UpgradeMainStorage(const Scene& scene) {
    return Entry<T>(_upgradeMainStorage).GetItem(scene);
  }
  template <class T = ::dulcora::OpenShopLine>
  T* OpenShopLine(const Scene& scene) {
    return Entry<T>(_openShopLine).GetItem(scene);
  }

 private:
  // Makes the entry's use depend on T, so it compiles only where T is complete.
  template <class T, class S>
  static Storage<T>& Entry(S& storage) {
    return storage;
  }

  Storage<Wallet> _wallet;
  Storage<::dulcora::PlayerData> _playerData;
  Storage<::dulcora::GameUI> _gameUI;
  Storage<::dulcora::UpgradesManager> _upgradesManager;
  Storage<::dulcora::CarStorageUpgrade> _carStorageUpgrade;
  Storage<::dulcora::UpgradeFactory> _upgradeFactory;
  Storage<::dulcora::UpgradeMainStorage> _upgradeMainStorage;
  Storage<::dulcora::OpenShopLine> _openShopLine;
};

}  // namespace dulcora
