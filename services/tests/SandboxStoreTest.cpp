/*
 * Drives the sandbox store through a listener that records each callback as text, so a test
 * compares whole sequences of events. In the simulated mode initialisation, refusals and restore
 * answers arrive on a Tick, while a purchase waits until it is confirmed or cancelled. In the
 * scripted mode the test supplies the outcomes itself, and calls that do not fit the store's state
 * are refused with a reason. Initialize must come first and its outcome must be delivered before
 * products can be looked up or bought.
 */
#include "services/SandboxStore.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace dulcora {
namespace {

using Lines = std::vector<std::string>;

// Writes down every callback as one line.
class RecordingListener final : public StoreListener {
 public:
  Lines heard;
  // What ProcessPurchase returns. Complete finishes the purchase; Pending leaves it open, and the
  // store delivers it again after the next initialisation.
  PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;

  void OnInitialized() override { heard.emplace_back("Initialized"); }
  void OnInitializeFailed(const std::string& reason) override {
    heard.push_back("InitializeFailed " + reason);
  }
  PurchaseProcessingResult ProcessPurchase(const Product& product) override {
    heard.push_back("Process " + product.id);
    return answer;
  }
  void OnPurchaseFailed(const Product& product, const std::string& reason) override {
    heard.push_back("Failed " + product.id + " " + reason);
  }
  // Returns the lines and leaves the list empty, so the next check sees only what came after this
  // call.
  Lines Take() { return std::exchange(heard, {}); }
};

// Asks for exactly what the default catalog sells, in catalog order. The price test depends on
// that order when it matches prices by index.
std::vector<ProductDefinition> Packs() {
  std::vector<ProductDefinition> packs;
  for (const SandboxProduct& p : SandboxStore::DefaultCatalog()) packs.push_back({p.id, p.type});
  return packs;
}

class SimulatedStoreTest : public ::testing::Test {
 protected:
  // Brings the store to its initialised state and clears the listener. Half a second is just
  // enough for the default latency. A failing ASSERT here returns from this helper only; the
  // calling test runs on.
  void InitializeNow() {
    store.Initialize(&listener, Packs());
    store.Tick(0.5);
    ASSERT_EQ(listener.Take(), Lines{"Initialized"});
  }

  SandboxStore store{SandboxStore::DefaultCatalog(), "de-DE"};
  RecordingListener listener;
  std::string reason;
};

TEST_F(SimulatedStoreTest, InitialisesOnATickAfterItsLatencyWithCulturePrices) {
  std::vector<ProductDefinition> asked = Packs();
  // One unknown product among known ones does not fail the initialisation. It simply cannot be
  // found afterwards.
  asked.push_back({"not_in_catalog", ProductType::Consumable});
  store.Initialize(&listener, asked);
  EXPECT_TRUE(listener.heard.empty());
  // 0.3 s is short of the 0.5 s latency; the 0.2 s tick further down completes it, so elapsed time
  // must add up across ticks.
  store.Tick(0.3);
  EXPECT_TRUE(listener.heard.empty());
  EXPECT_FALSE(store.IsInitialized());
  // Products stay hidden until initialisation is done, even those the catalog has.
  EXPECT_EQ(store.WithId("cake_money_099"), nullptr);
  store.Tick(0.2);
  EXPECT_EQ(listener.Take(), Lines{"Initialized"});

  const Product* pack = store.WithId("cake_money_1999");
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(pack->localizedPriceString, "19,99 €");
  EXPECT_TRUE(pack->availableToPurchase);
  EXPECT_EQ(store.WithId("not_in_catalog"), nullptr);
  EXPECT_EQ(store.WithId("CAKE_MONEY_099"), nullptr);  // ids are exact
}

TEST(SandboxStorePrices, FallBackToEnUsForACultureTheCatalogLacks) {
  SandboxStore store{SandboxStore::DefaultCatalog(), "fr-FR", {.initLatencySeconds = 0.0}};
  RecordingListener listener;
  store.Initialize(&listener, Packs());
  // Even with no latency the answer needs a tick, but one of zero length is enough.
  store.Tick(0.0);
  ASSERT_TRUE(store.IsInitialized());
  const char* const usd[] = {"$0.99", "$2.99", "$4.99", "$9.99", "$19.99"};
  const std::vector<ProductDefinition> packs = Packs();
  ASSERT_EQ(packs.size(), 5u);
  for (std::size_t i = 0; i < packs.size(); ++i) {
    EXPECT_EQ(store.WithId(packs[i].id)->localizedPriceString, usd[i]) << packs[i].id;
  }
}

TEST_F(SimulatedStoreTest, InitialisationFailures) {
  // Set before Initialize, the injected reason reaches the listener in place of a success once the
  // latency has passed.
  store.FailNextInit("AppNotKnown");
  store.Initialize(&listener, Packs());
  store.Tick(1.0);
  EXPECT_EQ(listener.Take(), Lines{"InitializeFailed AppNotKnown"});
  EXPECT_FALSE(store.IsInitialized());
  EXPECT_EQ(store.WithId("cake_money_099"), nullptr);

  // Here no requested product is for sale, which does fail the initialisation, unlike a partly
  // known list.
  store.Initialize(&listener, {{"nothing_we_sell", ProductType::Consumable}});
  store.Tick(1.0);
  EXPECT_EQ(listener.Take(),
            Lines{std::string("InitializeFailed ") + SandboxStore::kNoProductsAvailable});
}

TEST_F(SimulatedStoreTest, APurchaseWaitsForThePlayer) {
  InitializeNow();
  store.InitiatePurchase("cake_money_499");
  EXPECT_EQ(store.PendingPurchase(), "cake_money_499");
  // Time alone never settles a purchase: 100 seconds pass without a callback.
  store.Tick(100.0);
  EXPECT_TRUE(listener.heard.empty());

  // Confirming calls the listener inside this call, with no tick in between. Refused purchases
  // differ: they wait for the next one.
  ASSERT_TRUE(store.ConfirmPending(reason));
  EXPECT_EQ(listener.Take(), Lines{"Process cake_money_499"});
  EXPECT_EQ(store.PendingPurchase(), std::nullopt);

  store.InitiatePurchase("cake_money_099");
  ASSERT_TRUE(store.CancelPending(reason));
  EXPECT_EQ(listener.Take(), Lines{"Failed cake_money_099 UserCancelled"});

  EXPECT_FALSE(store.ConfirmPending(reason));
  EXPECT_EQ(reason, "no purchase is pending");
  EXPECT_FALSE(store.CancelPending(reason));

  // The injected failure does not show when the purchase is initiated, but when the player
  // confirms it.
  store.FailNextPurchase("PaymentDeclined");
  store.InitiatePurchase("cake_money_099");
  ASSERT_TRUE(store.ConfirmPending(reason));
  EXPECT_EQ(listener.Take(), Lines{"Failed cake_money_099 PaymentDeclined"});
  store.InitiatePurchase("cake_money_099");
  store.ConfirmPending(reason);  // the injection was for one purchase only
  EXPECT_EQ(listener.Take(), Lines{"Process cake_money_099"});
}

TEST_F(SimulatedStoreTest, RefusedPurchasesAreReportedOnTheNextTick) {
  store.Initialize(&listener, Packs());
  store.InitiatePurchase("cake_money_099");  // still initialising
  store.Tick(0.5);
  // Both lines come from a single tick, with the queued refusal delivered ahead of the
  // initialisation result.
  EXPECT_EQ(listener.Take(), (Lines{"Failed cake_money_099 PurchasingUnavailable", "Initialized"}));

  // This one becomes the pending purchase, and the two after it are refused because of it. The
  // last id is not in the catalog, yet its reason is the pending purchase, so that check comes
  // before the product check.
  store.InitiatePurchase("cake_money_099");
  store.InitiatePurchase("cake_money_299");
  store.InitiatePurchase("cake_money_0999");
  EXPECT_TRUE(listener.heard.empty());
  store.Tick(0.0);
  EXPECT_EQ(listener.Take(), (Lines{"Failed cake_money_299 ExistingPurchasePending",
                                    "Failed cake_money_0999 ExistingPurchasePending"}));
  // With the pending purchase out of the way, the same unknown id now gets as far as the product
  // check and fails for that reason.
  store.CancelPending(reason);
  listener.Take();
  store.InitiatePurchase("cake_money_0999");
  store.Tick(0.0);
  EXPECT_EQ(listener.Take(), Lines{"Failed cake_money_0999 ProductUnavailable"});
  EXPECT_EQ(store.PendingPurchase(), std::nullopt);
}

TEST_F(SimulatedStoreTest, AnUnfinishedPurchaseComesBackAfterTheNextInitialisation) {
  InitializeNow();
  // The listener declines to finish the purchase, so the store has to keep it for later.
  listener.answer = PurchaseProcessingResult::Pending;
  store.InitiatePurchase("cake_money_999");
  store.ConfirmPending(reason);
  EXPECT_EQ(listener.Take(), Lines{"Process cake_money_999"});

  // The next run's listener gets it again, after its OnInitialized.
  store.Detach(&listener);
  RecordingListener nextRun;
  store.Initialize(&nextRun, Packs());
  EXPECT_TRUE(nextRun.heard.empty());
  // A store that was initialised before does not wait out its latency again; a zero-length tick
  // delivers the result. nextRun answers Complete, so this second delivery also finishes the
  // purchase.
  store.Tick(0.0);
  EXPECT_EQ(nextRun.Take(), (Lines{"Initialized", "Process cake_money_999"}));
  store.Initialize(&nextRun, Packs());
  store.Tick(0.0);
  EXPECT_EQ(nextRun.Take(), Lines{"Initialized"});  // completed: not again
}

TEST_F(SimulatedStoreTest, ADetachedListenerHearsNothingMore) {
  InitializeNow();
  store.InitiatePurchase("cake_money_099");
  // Refused because another purchase is pending. Detach must drop this queued report as well as
  // the restore answer requested below.
  store.InitiatePurchase("cake_money_299");  // its failure is queued
  bool restored = false;
  store.RestoreTransactions([&](bool) { restored = true; });
  store.Detach(&listener);
  store.Tick(0.0);
  // Confirming after Detach must not reach the old listener either. The result is ignored, as only
  // the silence matters.
  store.ConfirmPending(reason);
  EXPECT_TRUE(listener.heard.empty());
  EXPECT_FALSE(restored);
}

TEST(SandboxStoreRestore, OkOnlyOnApplePlatformsAndNeverInsideTheCall) {
  const struct {
    const char* platform;
    bool ok;
  } cases[] = {
      {"IPhonePlayer", true}, {"OSXPlayer", true}, {"Android", false}, {"WebPlayer", false}};
  for (const auto& c : cases) {
    SandboxStore store{SandboxStore::DefaultCatalog(),
                       "en-US",
                       {.platform = c.platform, .initLatencySeconds = 0.0}};
    RecordingListener listener;
    store.Initialize(&listener, Packs());
    store.Tick(0.0);
    // Optional, so that "not answered yet" can be told from an answer of false, which Android and
    // WebPlayer are expected to give.
    std::optional<bool> answer;
    store.RestoreTransactions([&](bool ok) { answer = ok; });
    EXPECT_EQ(answer, std::nullopt) << c.platform;
    store.Tick(0.0);
    EXPECT_EQ(answer, c.ok) << c.platform;
    EXPECT_EQ(store.Platform(), c.platform);
  }
}

class ScriptedStoreTest : public ::testing::Test {
 protected:
  SandboxStore store{SandboxStore::DefaultCatalog(),
                     "ru-RU",
                     {.mode = SandboxStore::Mode::Scripted, .platform = "Android"}};
  RecordingListener listener;
  std::string reason;
};

TEST_F(ScriptedStoreTest, RefusesOutcomesThatMakeNoSense) {
  // The argument is evaluated before the body runs, so reason already holds the message of the
  // very call being checked.
  const auto refused = [&](bool result, const std::string& expected) {
    EXPECT_FALSE(result);
    EXPECT_EQ(reason, expected);
  };
  refused(store.ScriptInitOk(reason), "no initialisation is pending");
  refused(store.ScriptInitFailed("X", reason), "no initialisation is pending");
  refused(store.ScriptComplete("cake_money_099", reason), "the store is not initialised");
  // Completing needs an initialised store, but failing is judged by the pending purchase, so the
  // same state gives two different reasons.
  refused(store.ScriptFailed("cake_money_099", "X", reason),
          "no purchase of 'cake_money_099' is pending");
  refused(store.ScriptPlatform("", reason), "the platform name is empty");

  store.Initialize(&listener, {{"unknown", ProductType::Consumable}});
  // The refusal leaves the store uninitialised, and Initialize can be called again with a list it
  // can serve.
  refused(store.ScriptInitOk(reason), "none of the requested products is in the catalog");
  store.Initialize(&listener, Packs());
  for (int i = 0; i < 10; ++i) store.Tick(1.0);
  EXPECT_TRUE(listener.heard.empty());  // nothing by itself
  ASSERT_TRUE(store.ScriptInitOk(reason)) << reason;
  refused(store.ScriptInitOk(reason), "the store is already initialised");
  refused(store.ScriptInitFailed("X", reason), "the store is already initialised");
  // An empty id is refused even though the store is initialised by now.
  refused(store.ScriptComplete("", reason), "no product id");
  // A single line: none of the refused calls around the successful one reached the listener.
  EXPECT_EQ(listener.Take(), Lines{"Initialized"});
  EXPECT_EQ(store.WithId("cake_money_099")->localizedPriceString, "89,00 ₽");
}

TEST_F(ScriptedStoreTest, TheDriverDecidesEveryOutcome) {
  store.Initialize(&listener, Packs());
  ASSERT_TRUE(store.ScriptInitFailed("NoNetwork", reason));
  EXPECT_EQ(listener.Take(), Lines{"InitializeFailed NoNetwork"});
  // A failed initialisation is not final; a new request can succeed.
  store.Initialize(&listener, Packs());
  ASSERT_TRUE(store.ScriptInitOk(reason));
  listener.Take();

  store.InitiatePurchase("cake_money_299");
  ASSERT_TRUE(store.ScriptFailed("cake_money_299", "PaymentDeclined", reason));
  // The scripted failure cleared the pending purchase. Had it stayed, this second attempt would be
  // refused and not completed.
  store.InitiatePurchase("cake_money_299");
  ASSERT_TRUE(store.ScriptComplete("cake_money_299", reason));
  EXPECT_EQ(store.PendingPurchase(), std::nullopt);
  // An id the store does not sell can still arrive; the game must cope.
  ASSERT_TRUE(store.ScriptComplete("CAKE_MONEY_099", reason));
  EXPECT_EQ(listener.Take(), (Lines{"Failed cake_money_299 PaymentDeclined",
                                    "Process cake_money_299", "Process CAKE_MONEY_099"}));

  ASSERT_TRUE(store.ScriptPlatform("IPhonePlayer", reason));
  EXPECT_EQ(store.Platform(), "IPhonePlayer");
}

TEST(SandboxStoreCatalog, TheFivePacksInEveryCulture) {
  const std::vector<SandboxProduct> catalog = SandboxStore::DefaultCatalog();
  const Lines ids = {"cake_money_099", "cake_money_299", "cake_money_499", "cake_money_999",
                     "cake_money_1999"};
  ASSERT_EQ(catalog.size(), ids.size());
  // Compared by index, so the order of the packs is fixed as well as their ids.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(catalog[i].id, ids[i]);
    EXPECT_EQ(catalog[i].type, ProductType::Consumable);
    for (const char* culture : {"en-US", "de-DE", "ru-RU"}) {
      EXPECT_TRUE(catalog[i].prices.contains(culture)) << ids[i] << " " << culture;
    }
  }
}

TEST(SandboxStoreCalls, LogsTheGamesCalls) {
  SandboxStore store{SandboxStore::DefaultCatalog(), "en-US"};
  RecordingListener listener;
  store.Initialize(&listener, Packs());
  // Logged although the store is not initialised yet: the log records what was called, not whether
  // it succeeded.
  store.InitiatePurchase("cake_money_099");
  store.RestoreTransactions([](bool) {});
  store.Detach(&listener);
  EXPECT_EQ(store.TakeCalls(), (Lines{"Initialize 5 products", "InitiatePurchase cake_money_099",
                                      "RestoreTransactions", "Detach"}));
  EXPECT_TRUE(store.TakeCalls().empty());
}

}  // namespace
}  // namespace dulcora
