// What the managed shop lines earn while the game is closed, offered after
// the next start.
#include "progression/OfflineEarning.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/FormatMoneys.h"
#include "platform/Store.h"
#include "progression/GameUI.h"
#include "progression/tests/ProgressionScene.h"

namespace dulcora {
namespace {

class OfflineEarningTest : public ProgressionScene {
 protected:
  OfflineEarning& offline() { return Get<OfflineEarning>("/Offline"); }
  // A game whose tutorial is done, with the given managers hired and lines bought.
  void Prepare(bool line0Manager, bool line1Manager, bool line1Bought, bool gateManager) {
    // The run before would note its quit in the new store.
    if (host) host->Quit();
    store = MemoryStore();
    // Whole seconds, as the saved time keeps them.
    clock.Set(DateTime::FromCivil(2026, 12, 23, 10, 0, 0));
    store.SetInt("TutorialDone", 1);
    if (line0Manager) store.SetInt("_sellingManager0", 1);
    if (line1Manager) store.SetInt("_sellingManager1", 1);
    if (line1Bought) store.SetInt("shopLinePreferens1", 1);
    if (gateManager) store.SetInt("_lineAutomatic0", 1);
  }
  // The button shows three seconds after the start, or never.
  void ExpectButtonAfterDelay(bool shown) {
    EXPECT_FALSE(Shown("/Offline/Button"));
    Seconds(2.9);
    EXPECT_FALSE(Shown("/Offline/Button"));
    Seconds(0.2);
    EXPECT_EQ(Shown("/Offline/Button"), shown);
  }
};

TEST_F(OfflineEarningTest, ManagedLinesEarnOneSalePerMinuteAwayUpToThreeHours) {
  struct Case {
    const char* what;
    bool line0Manager, line1Manager, line1Bought, gateManager;
    double away;  // seconds
    double due;
  };
  // Line 0 earns 15 a sale, line 1 earns 700.
  const Case cases[] = {
      {"two minutes", true, false, false, true, 120, 0},
      {"just three minutes", true, false, false, true, 180, 45},
      {"ninety minutes", true, false, false, true, 5400, 1350},
      {"ten hours: the cap", true, false, false, true, 36000, 2700},
      {"no seller manager", false, false, false, true, 5400, 0},
      {"the gating line unmanaged", true, true, true, false, 5400, 0},
      {"both lines", true, true, true, true, 5400, 64350},
      {"the second line not bought", true, true, false, true, 5400, 1350},
      {"the clock set back", true, false, false, true, -3600, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare(c.line0Manager, c.line1Manager, c.line1Bought, c.gateManager);
    RunFixture("offline");
    // A first start has nothing to offer.
    EXPECT_FALSE(store.HasKey("OfflineTime"));
    EXPECT_EQ(offline()._offlineMoneyEarn, 0);
    Away(c.away);
    EXPECT_DOUBLE_EQ(offline()._offlineMoneyEarn, c.due);
    ExpectButtonAfterDelay(c.due > 0);
    // Below the threshold the texts are left as the scene has them.
    const std::string shown = c.away < 180 ? "" : FormatMoneys::FormatMoney(c.due, *culture);
    EXPECT_EQ(TextOf("/Offline/Button/Amount"), shown);
    EXPECT_EQ(TextOf("/Offline/Window/Amount"), shown);
  }
}

TEST_F(OfflineEarningTest, TheAmountIsCollectedOnceDoubledByTheAdOrForfeited) {
  struct Case {
    const char* how;
    double credited;
  };
  for (const Case& c : {Case{"collect", 1350}, Case{"ad", 2700}, Case{"close", 0}}) {
    SCOPED_TRACE(c.how);
    Prepare(true, false, false, true);
    RunFixture("offline");
    Away(5400);
    Seconds(3.1);
    Press("/Offline/Button");
    EXPECT_TRUE(Shown("/Offline/Window"));
    const double before = Money();
    const std::string how = c.how;
    if (how == "collect") Press("/Offline/Window/Collect");
    if (how == "ad") offline().CollectMoney(2);
    if (how == "close") Press("/Offline/Window/Close");
    EXPECT_EQ(Money(), before + c.credited);
    EXPECT_FALSE(Shown("/Offline/Window"));
    EXPECT_EQ(Refused("/Offline/Button"), "button is not shown");
    // Whatever was collected also counts as experience.
    EXPECT_EQ(Get<GameUI>("/Hud")._currLevelExp, c.credited);
  }
}

TEST_F(OfflineEarningTest, PausingAndQuittingNoteTheTimeResumingDoesNot) {
  Prepare(true, false, false, true);
  RunFixture("offline");
  EXPECT_FALSE(store.HasKey("OfflineTime"));
  ExpectButtonAfterDelay(false);
  clock.Set(DateTime::FromCivil(2026, 12, 23, 10, 0, 0));
  host->Pause(true);
  EXPECT_EQ(store.GetString("OfflineTime"), "12/23/2026 10:00:00 AM");
  clock.Advance(600);
  host->Pause(false);
  EXPECT_EQ(store.GetString("OfflineTime"), "12/23/2026 10:00:00 AM");
  // Back from a pause nothing is computed; the next start counts from the quit.
  EXPECT_EQ(offline()._offlineMoneyEarn, 0);
  host->Quit();
  EXPECT_EQ(store.GetString("OfflineTime"), "12/23/2026 10:10:00 AM");
  clock.Advance(600);
  Restart();
  EXPECT_DOUBLE_EQ(offline()._offlineMoneyEarn, 10 * 15);
  EXPECT_DOUBLE_EQ(offline().GetOfflineTime(), 600);
}

TEST_F(OfflineEarningTest, ATimeSavedInAnotherCultureStillCounts) {
  for (const std::string writer : {"en-US", "de-DE", "ru-RU"}) {
    for (const std::string reader : {"en-US", "de-DE", "ru-RU"}) {
      SCOPED_TRACE(writer + " -> " + reader);
      Prepare(true, false, false, true);
      RunFixture("offline", writer);
      host->Quit();
      clock.Advance(5400);
      Restart(reader);
      EXPECT_DOUBLE_EQ(offline()._offlineMoneyEarn, 1350);
    }
  }
  // A text no culture reads gives nothing and says so.
  Prepare(true, false, false, true);
  store.SetString("OfflineTime", "a while ago");
  Log();
  RunFixture("offline");
  EXPECT_EQ(offline()._offlineMoneyEarn, 0);
  const std::vector<std::string> lines = Log();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "unreadable OfflineTime text \"a while ago\""),
            lines.end());
}

}  // namespace
}  // namespace dulcora
