#include "core/Wallet.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/EconomyScene.h"
#include "host/Text.h"
#include "progression/GameUI.h"

namespace dulcora {
namespace {

class WalletTest : public EconomyScene {
 protected:
  Wallet& wallet() { return Get<Wallet>("/Wallet"); }
  GameUI& hud() { return Get<GameUI>("/Hud"); }
  std::string moneyLabel() { return Get<Text>("/Hud/Money").text; }
};

TEST_F(WalletTest, SetMoneySavesThenRaisesThenCreditsOnlyIncomeAsExperience) {
  Run();
  // What a listener sees while MoneyChange runs: the balance already saved,
  // the experience of this change not yet credited.
  struct Seen {
    double total;
    std::string saved;
    double experience;
  };
  std::vector<Seen> seen;
  wallet().MoneyChange.AddListener([&](double total) {
    seen.push_back({total, store.GetString("_money"), hud()._currLevelExp});
  });

  struct Step {
    double amount;
    double balance;
    double experience;
  };
  const std::vector<Step> steps = {
      {100, 100, 100}, {-40, 60, 100}, {0, 60, 100}, {0.5, 60.5, 100.5}};
  for (const Step& s : steps) {
    seen.clear();
    wallet().SetMoney(s.amount);
    ASSERT_EQ(seen.size(), 1u) << s.amount;
    EXPECT_EQ(seen[0].total, s.balance);
    EXPECT_EQ(seen[0].saved, culture->DoubleToText(s.balance));
    EXPECT_EQ(seen[0].experience, s.experience - (s.amount > 0 ? s.amount : 0));
    EXPECT_EQ(hud()._currLevelExp, s.experience);
  }
  EXPECT_EQ(store.GetString("_currLevelExp"), "100.5");
}

TEST_F(WalletTest, HudFollowsTheBalanceAndShowsZeroForAnEmptyWallet) {
  Run();
  EXPECT_EQ(moneyLabel(), "0");
  wallet().SetMoney(1500);
  EXPECT_EQ(moneyLabel(), "1.5K");
  // A purchase of exactly the balance succeeds and leaves exactly 0.
  const double price = 1500;
  ASSERT_GE(wallet().GetMoney(), price);
  wallet().SetMoney(-price);
  EXPECT_EQ(wallet().GetMoney(), 0.0);
  EXPECT_EQ(moneyLabel(), "0");
  wallet().SetMoney(0.04);  // above 0 but formats to nothing
  EXPECT_EQ(moneyLabel(), "");
}

TEST_F(WalletTest, TheHudSubscribesAndTheWalletFindsItWhicheverIsCreatedFirst) {
  const std::string hudFirst = R"({"objects": [
    {"name": "Hud", "components": [{"type": "GameUI", "fields": {"MoneyDisplayText": "/Hud/Money"}}],
     "children": [{"name": "Money", "components": [{"type": "Text"}]}]},
    {"name": "Wallet", "components": [{"type": "Wallet"}]}]})";
  for (const std::string& json : {std::string(kEconomyScene), hudFirst}) {
    store = MemoryStore();
    Run(json);
    EXPECT_EQ(wallet().MoneyChange.ListenerCount(), 1);
    EXPECT_EQ(wallet()._gameUI.get(), &At("/Hud"));
    wallet().SetMoney(20);
    EXPECT_EQ(moneyLabel(), "20");
    EXPECT_EQ(hud()._currLevelExp, 20);
  }
}

TEST_F(WalletTest, WithoutAHudMoneyStillMovesAndNoExperienceIsKept) {
  Run(R"({"objects": [{"name": "Wallet", "components": [{"type": "Wallet"}]}]})");
  wallet().SetMoney(30);
  EXPECT_EQ(wallet().GetMoney(), 30);
  EXPECT_FALSE(store.HasKey("_currLevelExp"));
}

TEST_F(WalletTest, ARemovedListenerIsNeverCalledAgain) {
  Run();
  host->scene().Destroy(&At("/Hud"));
  wallet().SetMoney(10);  // would reach the removed HUD's label otherwise
  EXPECT_EQ(wallet().MoneyChange.ListenerCount(), 0);
  EXPECT_EQ(wallet().GetMoney(), 10);
}

TEST_F(WalletTest, BalanceAndExperienceComeBackAfterARestart) {
  Run();
  EXPECT_EQ(wallet().GetMoney(), 0.0);
  EXPECT_FALSE(store.HasKey("_money"));  // nothing written before the first change
  wallet().SetMoney(0.1 + 0.2);          // a value with no short decimal form
  wallet().SetMoney(-0.1);
  const double balance = wallet().GetMoney();
  const double experience = hud()._currLevelExp;
  Restart();
  EXPECT_EQ(wallet().GetMoney(), balance);
  EXPECT_EQ(hud()._currLevelExp, experience);
  EXPECT_EQ(moneyLabel(), ".2");
}

// Amounts saved under one culture read back exactly under every other,
// including the ones whose text the reading culture's own parse takes for
// grouped digits ("1234,5" as 12345 in en-US, "1234.5" in de-DE).
TEST_F(WalletTest, SavedAmountsRoundTripAcrossCultures) {
  const std::vector<double> amounts = {1234.5, 0.1 + 0.2, 1e20, 1.5e-7, 123456789.125, -5.25, 7};
  const std::vector<std::string> cultures = CultureInfo::Names();
  for (const std::string& writer : cultures) {
    for (const std::string& reader : cultures) {
      for (const double amount : amounts) {
        store = MemoryStore();
        Run(kEconomyScene, writer);
        wallet().SetMoney(amount);
        Restart(reader);
        EXPECT_EQ(wallet().GetMoney(), amount)
            << writer << " -> " << reader << ": " << store.GetString("_money");
        EXPECT_EQ(hud()._currLevelExp, amount > 0 ? amount : 0) << writer << " -> " << reader;
      }
    }
  }
}

TEST_F(WalletTest, AnUnreadableSavedTextIsKeptBeforeAnythingIsSavedOverIt) {
  struct Case {
    std::string key;
    std::string keepKey;
  };
  for (const Case& c :
       {Case{"_money", "_moneyUnreadable"}, Case{"_currLevelExp", "_currLevelExpUnreadable"}}) {
    store = MemoryStore();
    store.SetString(c.key, "12 345 coins");
    Log();
    Run();
    EXPECT_EQ(Log(), (std::vector<std::string>{"unreadable " + c.key +
                                               " text \"12 345 coins\" kept under " + c.keepKey}));
    EXPECT_EQ(store.GetString(c.keepKey), "12 345 coins");
    // What every scene start does with the badges' zero credit, then an income.
    wallet().SetMoney(0);
    wallet().SetMoney(5);
    EXPECT_EQ(wallet().GetMoney(), 5);
    EXPECT_EQ(hud()._currLevelExp, 5);
    // A later unreadable text never replaces the one kept first.
    store.SetString(c.key, "garbage");
    Restart();
    EXPECT_EQ(store.GetString(c.keepKey), "12 345 coins");
    EXPECT_EQ(Log(), (std::vector<std::string>{"unreadable " + c.key +
                                               " text \"garbage\"; an earlier one stays under " +
                                               c.keepKey}));
  }
}

TEST_F(WalletTest, TextsOfEveryCultureAndHandWrittenNumbersRead) {
  struct Case {
    std::string culture;
    std::string text;
    double expected;
  };
  const std::vector<Case> cases = {
      {"en-US", "1,234.5", 1234.5},  // grouped digits: the culture's own parse
      {"de-DE", "1.234,5", 1234.5},
      {"ru-RU", "1\u00A0234,5", 1234.5},
      {"en-US", "1,5E+20", 1.5e20},
      {"de-DE", "\u221E", INFINITY},
      {"en-US", "", 0},  // an empty text is no balance
  };
  for (const Case& c : cases) {
    store = MemoryStore();
    store.SetString("_money", c.text);
    Run(kEconomyScene, c.culture);
    EXPECT_EQ(wallet().GetMoney(), c.expected) << c.culture << " " << c.text;
    EXPECT_FALSE(store.HasKey("_moneyUnreadable")) << c.text;
  }
  store = MemoryStore();
  store.SetInt("_money", 250);  // a number put in by hand is still the balance
  Run();
  EXPECT_EQ(wallet().GetMoney(), 250);
}

}  // namespace
}  // namespace dulcora
