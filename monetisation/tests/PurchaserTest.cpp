// The money packs through the sandbox store: prices once per run, purchases
// pressed in the window and confirmed by the player, what a failure leaves,
// and the one purchaser that outlives scene loads.
#include "monetisation/Purchaser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "monetisation/PurchaseUI.h"
#include "monetisation/tests/MoneyPackScene.h"
#include "progression/GameUI.h"

namespace dulcora {
namespace {

using Lines = std::vector<std::string>;

// The order matters: index i here is also the number of the Buy button and of the price label, and
// the index into the credit and event tables below. Entry 3, for instance, is cake_money_999,
// bought with /Packs/Buy3.
const char* const kIds[] = {"cake_money_099", "cake_money_299", "cake_money_499", "cake_money_999",
                            "cake_money_1999"};

class PurchaserTest : public MoneyPackScene {
 protected:
  // Built as a complete object because the test compares whole event lists, so a differing
  // service, name or value fails it.
  Json DesignEvent(const std::string& name) {
    return {{"service", "design"},
            {"name", "NewDesignEvent"},
            {"values", {{"name", name}, {"value", 1.0}}}};
  }
  Json RecorderIap(const std::string& id) {
    return {{"service", "recorder"}, {"name", "IAP"}, {"values", {{"inapp_id", id}}}};
  }
};

// The store takes its culture when it is created, and that happens only while none exists. Each
// case therefore starts on a new device; otherwise the second would still show the dollar prices
// of the first.
TEST_F(PurchaserTest, PricesAreFilledInTheRunsCultureWhenTheStoreIsReady) {
  struct Case {
    const char* culture;
    Lines prices;
    // Unlike the label, this has neither currency sign nor group separator, but it keeps the
    // culture's decimal comma: the label 1 790,00 ₽ goes with 1790,00.
    const char* decimal;  // of the last pack
    const char* currency;
  };
  const Case cases[] = {
      {"en-US", {"$0.99", "$2.99", "$4.99", "$9.99", "$19.99"}, "19.99", "USD"},
      {"de-DE", {"0,99 €", "2,99 €", "4,99 €", "9,99 €", "19,99 €"}, "19,99", "EUR"},
      {"ru-RU",
       {"89,00 ₽", "279,00 ₽", "459,00 ₽", "899,00 ₽", "1 790,00 ₽"},
       "1790,00",
       "RUB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.culture);
    NewDevice();
    Run(kMoneyPackScene, c.culture);
    EXPECT_EQ(iap->TakeCalls(), Lines{"Initialize 5 products"});
    EXPECT_TRUE(LoadingShown());
    EXPECT_EQ(PriceLabels(), Lines(5, ""));
    // Reading the log empties it, so the check after the store's answer sees only what that answer
    // wrote.
    Log();

    InitOk();
    EXPECT_EQ(Log(), Lines{"OnInitialized: PASS"});
    EXPECT_EQ(PriceLabels(), c.prices);
    EXPECT_FALSE(LoadingShown());
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(store.GetString("_priceProductText" + std::to_string(i)), c.prices[i]);
    Purchaser& purchaser = Get<Purchaser>("/Purchaser");
    EXPECT_EQ(Purchaser::State(*app).isLoaded, 1);
    EXPECT_TRUE(purchaser.IsInitialized());
    EXPECT_EQ(purchaser.GetPriceAnalythics("cake_money_1999"), c.decimal);
    EXPECT_EQ(purchaser.GetCurrency("cake_money_1999"), c.currency);
  }
}

// One run buys all five packs, so money and experience accumulate. Each round compares differences
// from its own starting values, and the total at the end is 1500 + 20500 + 100000 + 1000000 +
// 10000000 = 11122000.
TEST_F(PurchaserTest, EveryPackCreditsItsMoneyOnceThePlayerConfirms) {
  const double credits[] = {1500, 20500, 100000, 1000000, 10000000};
  const char* const events[] = {"IAP_$0.99", "IAP_$2.99", "IAP_$4.99", "IAP_$9.99", "IAP_$19.99"};
  Run(kMoneyPackScene);
  InitOk();
  Log();
  Events();
  for (int i = 0; i < 5; ++i) {
    const std::string id = kIds[i];
    SCOPED_TRACE(id);
    const double money = Money();
    const double exp = Get<GameUI>("/Hud")._currLevelExp;
    ASSERT_EQ(Press("/Packs/Buy" + std::to_string(i)), "");
    EXPECT_EQ(Log(), Lines{"Purchasing product asychronously: '" + id + "'"});
    // The scripted store holds the purchase until the test confirms it, which leaves room to check
    // that the press alone credits nothing.
    EXPECT_EQ(iap->PendingPurchase(), id);
    EXPECT_EQ(Money(), money);  // nothing before the player pays

    ASSERT_TRUE(iap->ConfirmPending());
    EXPECT_EQ(Log(), Lines{"ProcessPurchase: PASS. Product: '" + id + "'"});
    EXPECT_EQ(Money() - money, credits[i]);
    EXPECT_EQ(Get<GameUI>("/Hud")._currLevelExp - exp, credits[i]);
    EXPECT_EQ(Events(), (std::vector<Json>{DesignEvent(events[i]), RecorderIap(id)}));
  }
  EXPECT_EQ(Money(), 11122000);
  // The save holds the balance as text, with all its digits and no exponent.
  EXPECT_EQ(store.GetString("_money"), "11122000");
}

// The ids differ from real ones only in letter case or by one extra digit, so a match that ignored
// case or accepted a prefix would credit them: cake_money_19999 begins with cake_money_1999.
TEST_F(PurchaserTest, AnIdThatIsNotExactlyAPacksIsCompletedWithoutCredit) {
  Run(kMoneyPackScene);
  InitOk();
  Log();
  Events();
  for (const std::string id : {"CAKE_MONEY_1999", "Cake_money_099", "cake_money_19999"}) {
    std::string why;
    ASSERT_TRUE(iap->ScriptComplete(id, why)) << why;
    EXPECT_EQ(Log(), Lines{"ProcessPurchase: FAIL. Unrecognized product: '" + id + "'"});
  }
  EXPECT_EQ(Money(), 0);
  EXPECT_TRUE(Events().empty());
  // Completed means consumed: the store has nothing to hand over again.
  Restart();
  // The same store object serves the restarted run and reports itself ready during this frame. A
  // purchase still open would add a ProcessPurchase line to the log checked next.
  host->Step();
  EXPECT_EQ(Log(), Lines{"OnInitialized: PASS"});
}

// Four failures by different routes: the player cancels, a second purchase meets one still
// pending, a confirmed purchase is declined, and a pending one is failed by script.
TEST_F(PurchaserTest, FailedPurchasesAreOnlyLogged) {
  Run(kMoneyPackScene);
  InitOk();
  Log();
  Events();
  std::string why;

  ASSERT_EQ(Press("/Packs/Buy0"), "");
  ASSERT_TRUE(iap->CancelPending());
  ASSERT_EQ(Press("/Packs/Buy1"), "");
  ASSERT_EQ(Press("/Packs/Buy2"), "");  // the first is still waiting for the player
  // This applies to the purchase still waiting, cake_money_299, which fails once it is confirmed.
  iap->FailNextPurchase("PaymentDeclined");
  ASSERT_TRUE(iap->ConfirmPending());
  ASSERT_EQ(Press("/Packs/Buy3"), "");
  ASSERT_TRUE(iap->ScriptFailed("cake_money_999", "DuplicateTransaction", why)) << why;

  // The 499 pack's failure comes before the 299 pack's although it was pressed later, because it
  // is refused at the press while 299 waits for the player.
  EXPECT_EQ(Log(), (Lines{
                       "Purchasing product asychronously: 'cake_money_099'",
                       "OnPurchaseFailed: FAIL. Product: 'cake_money_099', PurchaseFailureReason: "
                       "UserCancelled",
                       "Purchasing product asychronously: 'cake_money_299'",
                       "Purchasing product asychronously: 'cake_money_499'",
                       "OnPurchaseFailed: FAIL. Product: 'cake_money_499', PurchaseFailureReason: "
                       "ExistingPurchasePending",
                       "OnPurchaseFailed: FAIL. Product: 'cake_money_299', PurchaseFailureReason: "
                       "PaymentDeclined",
                       "Purchasing product asychronously: 'cake_money_999'",
                       "OnPurchaseFailed: FAIL. Product: 'cake_money_999', PurchaseFailureReason: "
                       "DuplicateTransaction",
                   }));
  EXPECT_EQ(Money(), 0);
  EXPECT_TRUE(Events().empty());
}

TEST_F(PurchaserTest, APackTheStoreDoesNotSellIsNotBought) {
  // The catalog is handed over when the first run creates the store, so the pack has to be removed
  // before Run.
  std::erase_if(catalog, [](const SandboxProduct& p) { return p.id == "cake_money_499"; });
  Run(kMoneyPackScene);
  InitOk();
  // The missing pack leaves its own label blank; the prices after it don't move up.
  EXPECT_EQ(PriceLabels(), (Lines{"$0.99", "$2.99", "", "$9.99", "$19.99"}));
  Log();
  iap->TakeCalls();
  const std::string refused =
      "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for "
      "purchase";
  // An empty answer means only that the host ran the button. The refusal of the purchase shows in
  // the log.
  ASSERT_EQ(Press("/Packs/Buy2"), "");
  Get<Purchaser>("/Purchaser").BuyProductID("cake_money_5");
  EXPECT_EQ(Log(), (Lines{refused, refused}));
  // Both ids were turned down before any purchase request reached the store.
  EXPECT_TRUE(iap->TakeCalls().empty());
}

TEST_F(PurchaserTest, BeforeTheStoreIsReadyOrAfterItFailedNothingIsBought) {
  Run(kMoneyPackScene);
  Log();
  iap->TakeCalls();
  ASSERT_EQ(Press("/Packs/Buy4"), "");
  Get<Purchaser>("/Purchaser").RestorePurchases();
  EXPECT_EQ(Log(), (Lines{"BuyProductID FAIL. Not initialized.",
                          "RestorePurchases FAIL. Not initialized."}));

  std::string why;
  ASSERT_TRUE(iap->ScriptInitFailed("PurchasingUnavailable", why)) << why;
  EXPECT_EQ(Log(), Lines{"OnInitializeFailed InitializationFailureReason:PurchasingUnavailable"});
  EXPECT_TRUE(LoadingShown());
  ASSERT_EQ(Press("/Packs/Buy4"), "");
  EXPECT_EQ(Log(), Lines{"BuyProductID FAIL. Not initialized."});
  // Nothing retries within the run, not even a scene load.
  Reload();
  // A few frames give a delayed retry the chance to show up in the store's calls.
  host->Steps(3);
  EXPECT_TRUE(iap->TakeCalls().empty());
  EXPECT_TRUE(LoadingShown());
  EXPECT_EQ(Money(), 0);
  // The next start of the application tries again; the last run's purchaser
  // has left the store.
  Restart();
  // The store outlives the run, so its record spans both: the old purchaser detaches first, then
  // the new one initializes.
  EXPECT_EQ(iap->TakeCalls(), (Lines{"Detach", "Initialize 5 products"}));
  InitOk();
  EXPECT_FALSE(LoadingShown());
}

TEST_F(PurchaserTest, ASceneLoadInTheSameRunShowsTheSavedPricesAtOnce) {
  Run(kMoneyPackScene);
  InitOk();
  Purchaser* purchaser = Purchaser::Instance(*app);
  ASSERT_EQ(purchaser, &Get<Purchaser>("/Purchaser"));
  iap->TakeCalls();

  // The store's prices change meanwhile; this run keeps showing what it saved.
  store.SetString("_priceProductText4", "$18.99");
  for (int load = 0; load < 2; ++load) {
    Reload();
    EXPECT_EQ(Purchaser::Instance(*app), purchaser);
    // The scene text brings a Purchaser of its own with every load, so a list holding just the
    // first one shows that the newcomer is gone.
    EXPECT_EQ(host->scene().FindObjectsOfType<Purchaser>(), std::vector<Purchaser*>{purchaser});
    EXPECT_FALSE(LoadingShown());
    // The last label can only come from the save, since the store itself still sells that pack at
    // $19.99.
    EXPECT_EQ(PriceLabels(), (Lines{"$0.99", "$2.99", "$4.99", "$9.99", "$18.99"}));
    EXPECT_TRUE(iap->TakeCalls().empty());
  }
  // Purchases credit the wallet of the scene now loaded.
  Log();
  ASSERT_EQ(Press("/Packs/Buy0"), "");
  ASSERT_TRUE(iap->ConfirmPending());
  EXPECT_EQ(Money(), 1500);
  EXPECT_EQ(Log().back(), "ProcessPurchase: PASS. Product: 'cake_money_099'");

  // A new run fetches the prices again before it shows any.
  Restart();
  // Only existence is checked: the instance belongs to the new run, so the pointer kept from the
  // old one is no longer valid for comparison.
  EXPECT_NE(Purchaser::Instance(*app), nullptr);
  EXPECT_TRUE(LoadingShown());
  EXPECT_EQ(PriceLabels(), Lines(5, ""));
  host->Step();  // the store was up already and says so at once
  EXPECT_FALSE(LoadingShown());
  EXPECT_EQ(PriceLabels(), (Lines{"$0.99", "$2.99", "$4.99", "$9.99", "$19.99"}));
  // The fetched price has also replaced the $18.99 written to the save earlier.
  EXPECT_EQ(store.GetString("_priceProductText4"), "$19.99");
}

TEST_F(PurchaserTest, RestoringIsForApplePlatformsOnly) {
  struct Case {
    const char* platform;
    // The lines logged during the call itself; the next field holds those that arrive with the
    // following frame, none where restoring is refused.
    Lines now;
    Lines answer;
  };
  const std::string answer =
      "RestorePurchases continuing: True. If no further messages, no purchases available to "
      "restore.";
  const Case cases[] = {
      {"Android", {"RestorePurchases FAIL. Not supported on this platform. Current = Android"}, {}},
      {"WebPlayer",
       {"RestorePurchases FAIL. Not supported on this platform. Current = WebPlayer"},
       {}},
      {"IPhonePlayer", {"RestorePurchases started ..."}, {answer}},
      {"OSXPlayer", {"RestorePurchases started ..."}, {answer}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform);
    NewDevice();
    // Has to be set before Run, which creates the store with this platform.
    platform = c.platform;
    Run(kMoneyPackScene);
    InitOk();
    Log();
    Get<Purchaser>("/Purchaser").RestorePurchases();
    EXPECT_EQ(Log(), c.now);
    host->Step();
    EXPECT_EQ(Log(), c.answer);
  }
}

}  // namespace
}  // namespace dulcora
