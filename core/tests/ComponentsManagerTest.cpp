#include "core/ComponentsManager.h"

#include <gtest/gtest.h>

#include "core/PlayerData.h"
#include "core/Wallet.h"
#include "core/tests/EconomyScene.h"
#include "progression/GameUI.h"

namespace dulcora {
namespace {

class ComponentsManagerTest : public EconomyScene {
 protected:
  ComponentsManager& registry() { return ComponentsManager::Of(*app); }
  Wallet* wallet() { return registry().PlayerWallet(host->scene()); }
};

TEST_F(ComponentsManagerTest, FindsTheActiveObjectAndFindsAnotherOnceItIsGone) {
  Run(R"({"objects": [
    {"name": "Hidden", "active": false, "components": [{"type": "Wallet"}]},
    {"name": "A", "components": [{"type": "Wallet"}]},
    {"name": "B", "components": [{"type": "Wallet"}]}]})");
  EXPECT_EQ(wallet(), &Get<Wallet>("/A"));  // inactive objects are not found
  // Held while it exists, even when it is no longer the first in the scene.
  At("/A").SetActive(false);
  EXPECT_EQ(wallet(), &Get<Wallet>("/A"));
  host->scene().Destroy(&At("/A"));
  EXPECT_EQ(wallet(), &Get<Wallet>("/B"));
  host->scene().Destroy(&At("/B"));
  EXPECT_EQ(wallet(), nullptr);
  // An empty entry searches again at the next use.
  At("/Hidden").SetActive(true);
  EXPECT_EQ(wallet(), &Get<Wallet>("/Hidden"));
}

TEST_F(ComponentsManagerTest, EntriesFollowSceneLoadsAndStartEmptyInANewRun) {
  Run();
  Wallet* first = wallet();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(registry().PlayerData(host->scene()), &Get<PlayerData>("/Player"));
  EXPECT_EQ(registry().GameUI(host->scene()), &Get<GameUI>("/Hud"));
  Reload();
  EXPECT_EQ(wallet(), &Get<Wallet>("/Wallet"));
  EXPECT_NE(wallet(), first);
  Restart();
  EXPECT_EQ(wallet(), &Get<Wallet>("/Wallet"));
}

}  // namespace
}  // namespace dulcora
