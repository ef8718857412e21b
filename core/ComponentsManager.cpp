/*
 * Hands out the run's one registry and, from its entries, the given scene's wallet and player
 * data.
 */
#include "core/ComponentsManager.h"

#include "core/PlayerData.h"
#include "core/Wallet.h"
#include "host/AppContext.h"

namespace dulcora {

ComponentsManager& ComponentsManager::Of(AppContext& app) {
  return app.State<ComponentsManager>();
}

Wallet* ComponentsManager::PlayerWallet(const Scene& scene) {
  return _wallet.GetItem(scene);
}

// The leading return type is looked up outside the class, so it names the component.
PlayerData* ComponentsManager::PlayerData(const Scene& scene) {
  return _playerData.GetItem(scene);
}

}  // namespace dulcora
