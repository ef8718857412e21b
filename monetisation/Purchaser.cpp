/*
 * Runs the purchase flow between the store service and the game. Scene start registers the packs
 * with the store, and its OnInitialized answer sets the run's flags and triggers the one price
 * fetch. A button press then goes through BuyProductID to the store, which reports back through
 * ProcessPurchase or OnPurchaseFailed. The flags, the live instance and the loaded mark sit in the
 * per-run state, so they outlast any scene. Product lookups give null until both flags are set, so
 * prices and purchases depend on initialisation having been reported.
 */
#include "monetisation/Purchaser.h"

#include <algorithm>
#include <vector>

#include "analytics/AppMetEvents.h"
#include "analytics/GAEvents.h"
#include "core/SaveKeys.h"
#include "core/Wallet.h"
#include "host/AppContext.h"
#include "host/Scene.h"
#include "monetisation/PurchaseUI.h"
#include "platform/Culture.h"
#include "platform/Log.h"
#include "platform/Store.h"

namespace dulcora {

namespace {

// The packs in the order of their buttons, price labels and saved prices.
struct Pack {
  const char* id;
  double money;
  const char* event;
};
// The index ties a pack to its button, label and saved price key, so reordering rows also changes
// which saved price belongs to which pack.
constexpr std::array<Pack, Purchaser::kPackCount> kPacks{{
    {Purchaser::cake_money_099, 1500, "IAP_$0.99"},
    {Purchaser::cake_money_299, 20500, "IAP_$2.99"},
    {Purchaser::cake_money_499, 100000, "IAP_$4.99"},
    {Purchaser::cake_money_999, 1000000, "IAP_$9.99"},
    {Purchaser::cake_money_1999, 10000000, "IAP_$19.99"},
}};

// Exact, case-sensitive: a store id that differs in letter case is another
// product.
const Pack* PackFor(const std::string& productId) {
  const auto found =
      std::find_if(kPacks.begin(), kPacks.end(), [&](const Pack& p) { return productId == p.id; });
  return found == kPacks.end() ? nullptr : &*found;
}

}  // namespace

// The range check comes before the cast, so a negative index gives 0 instead of wrapping to a huge
// one.
double Purchaser::PackMoney(int i) {
  return i >= 0 && i < kPackCount ? kPacks[static_cast<std::size_t>(i)].money : 0;
}

namespace {


// The number in a localized price text, written with the culture's decimal
// separator and the decimals the store gave: "$19.99" -> "19.99",
// "1 790,00 ₽" -> "1790,00" (ru-RU). A '.' or ',' followed by one or two
// digits at the end of the number is the decimal one; any other groups.
std::string DecimalText(const std::string& price, char separator) {
  // Currency signs, spaces and letters drop out here, whatever bytes they take, which leaves
  // digits and separators only.
  std::string number;
  for (const char c : price)
    if ((c >= '0' && c <= '9') || c == '.' || c == ',') number += c;
  const auto digitsOnly = [](const std::string& s) {
    std::string out;
    for (const char c : s)
      if (c >= '0' && c <= '9') out += c;
    return out;
  };
  // Only the last separator can be the decimal one. "$1,234.50" leaves "1,234.50": the fraction is
  // "50", the whole part loses its comma to become "1234", and a ',' culture gets "1234,50".
  const std::size_t last = number.find_last_of(".,");
  if (last != std::string::npos) {
    const std::string fraction = number.substr(last + 1);
    if (!fraction.empty() && fraction.size() <= 2 && digitsOnly(fraction) == fraction) {
      std::string whole = digitsOnly(number.substr(0, last));
      // A price that starts with its separator, such as ".99", becomes "0.99".
      if (whole.empty()) whole = "0";
      return whole + separator + fraction;
    }
  }
  // Reached when there is no separator or the last one only groups: "1,234" has three digits after
  // the comma and gives "1234". A text without digits gives an empty string.
  return digitsOnly(number);
}

// The ISO 4217 code of the currency a price text is written in, from its
// symbol or a code it spells out; empty when it shows neither.
std::string CurrencyCode(const std::string& price) {
  struct Sign {
    const char* sign;
    const char* code;
  };
  static constexpr Sign kSigns[] = {{"$", "USD"}, {"€", "EUR"}, {"₽", "RUB"}, {"£", "GBP"}};
  // Signs are tried before spelled-out codes, so a text that shows both is decided by its sign.
  for (const Sign& s : kSigns)
    if (price.find(s.sign) != std::string::npos) return s.code;
  // Adding 3 to i, rather than subtracting it from the size, keeps the unsigned comparison right
  // for texts shorter than three characters.
  for (std::size_t i = 0; i + 3 <= price.size(); ++i) {
    const bool upper = std::all_of(price.begin() + static_cast<std::ptrdiff_t>(i),
                                   price.begin() + static_cast<std::ptrdiff_t>(i + 3),
                                   [](char c) { return c >= 'A' && c <= 'Z'; });
    // The three capitals must stand alone: "CHF 5.00" gives "CHF", while in "ABCD" both "ABC" and
    // "BCD" touch another capital and are passed over.
    const bool bounded = (i == 0 || !(price[i - 1] >= 'A' && price[i - 1] <= 'Z')) &&
                         (i + 3 == price.size() || !(price[i + 3] >= 'A' && price[i + 3] <= 'Z'));
    if (upper && bounded) return price.substr(i, 3);
  }
  return {};
}

}  // namespace

Purchaser::RunState& Purchaser::State(AppContext& app) {
  return app.State<RunState>();
}

// The store holds a plain pointer to this listener, so it must be detached before the object goes.
// The pointer is null in a copy that never registered, and such a copy leaves the store alone.
Purchaser::~Purchaser() {
  if (listeningTo_ != nullptr) listeningTo_->Detach(this);
}

// Four of these entries refer to the run's shared state rather than to this object, so writing
// them through one instance changes them for the whole run.
void Purchaser::Fields(FieldVisitor& f) {
  RunState& run = State(app());
  f("_instance", run._instance);
  f("m_StoreController", run.m_StoreController);
  f("m_StoreExtensionProvider", run.m_StoreExtensionProvider);
  f("_priceProductString", _priceProductString);
  f("_wallet", _wallet);
  f("_appMetEvents", _appMetEvents);
  f("_purchaseUI", _purchaseUI);
  f("isLoaded", run.isLoaded);
}

void Purchaser::Ops(OpBinder& b) {
  b("Buy_Money_099", &Purchaser::Buy_Money_099);
  b("Buy_Money_299", &Purchaser::Buy_Money_299);
  b("Buy_Money_499", &Purchaser::Buy_Money_499);
  b("Buy_Money_999", &Purchaser::Buy_Money_999);
  b("Buy_Money_1999", &Purchaser::Buy_Money_1999);
  b("BuyProductID", &Purchaser::BuyProductID);
  b("RestorePurchases", &Purchaser::RestorePurchases);
  b("IsInitialized", &Purchaser::IsInitialized);
  b("InitializePurchasing", &Purchaser::InitializePurchasing);
  b("GetPrice", &Purchaser::GetPrice);
  b("GetPriceAnalythics", &Purchaser::GetPriceAnalythics);
  b("GetCurrency", &Purchaser::GetCurrency);
  b("SetPriceText", &Purchaser::SetPriceText);
  b("OnInitialized", &Purchaser::OnInitialized);
  b("OnInitializeFailed", &Purchaser::OnInitializeFailedOp);
  b("ProcessPurchase", &Purchaser::ProcessPurchaseById);
  b("OnPurchaseFailed", &Purchaser::OnPurchaseFailedById);
}

// The first instance claims the run and is kept across scene loads. A later copy destroys its own
// game object and returns before touching the shared reference, so the live one stays registered.
void Purchaser::OnCreate() {
  RunState& run = State(app());
  if (Purchaser* live = run._instance.get(); live != nullptr && live != this) {
    scene().Destroy(&gameObject());
    return;
  }
  run._instance = this;
  scene().KeepAcrossLoads(gameObject());
}

void Purchaser::OnSceneStart() {
  _wallet = scene().FindObjectOfType<Wallet>();
  _appMetEvents = scene().FindObjectOfType<AppMetEvents>();
  _purchaseUI = scene().FindObjectOfType<PurchaseUI>();
  // The flag outlives the scene, so a store that has already reported is not initialised again.
  if (!State(app()).m_StoreController) InitializePurchasing();
}

void Purchaser::InitializePurchasing() {
  if (IsInitialized()) return;
  Purchases* store = app().services().purchases;
  if (store == nullptr) return;
  std::vector<ProductDefinition> products;
  for (const Pack& pack : kPacks) products.push_back({pack.id, ProductType::Consumable});
  // Set before the call, so the destructor can detach even if the store's answer never comes.
  listeningTo_ = store;
  store->Initialize(this, products);
}

bool Purchaser::IsInitialized() {
  const RunState& run = State(app());
  return run.m_StoreController && run.m_StoreExtensionProvider;
}

// Only starts the purchase. Nothing is credited here; that waits for the store to call
// ProcessPurchase.
void Purchaser::BuyProductID(std::string productId) {
  if (!IsInitialized()) {
    Write("BuyProductID FAIL. Not initialized.");
    return;
  }
  const Product* product = Find(productId);
  if (product == nullptr || !product->availableToPurchase) {
    Write(
        "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for "
        "purchase");
    return;
  }
  Write("Purchasing product asychronously: '" + product->id + "'");
  // The service needs no null check here, because Find returns a product only when the service
  // exists.
  app().services().purchases->InitiatePurchase(product->id);
}

void Purchaser::RestorePurchases() {
  if (!IsInitialized()) {
    Write("RestorePurchases FAIL. Not initialized.");
    return;
  }
  Purchases* store = app().services().purchases;
  if (store == nullptr) return;
  const std::string platform = store->Platform();
  // Other platforms get a log line and no request to the store.
  if (!IsApplePlatform(platform)) {
    Write("RestorePurchases FAIL. Not supported on this platform. Current = " + platform);
    return;
  }
  Write("RestorePurchases started ...");
  // The answer may come after this run is over; then nobody is left to hear it.
  const Ref<Purchaser> self(this);
  store->RestoreTransactions([self](bool ok) {
    if (Purchaser* p = self.get())
      p->Write(std::string("RestorePurchases continuing: ") + (ok ? "True" : "False") +
               ". If no further messages, no purchases available to restore.");
  });
}

std::string Purchaser::GetPrice(std::string productID) {
  const Product* product = Find(productID);
  return product == nullptr ? std::string() : product->localizedPriceString;
}

std::string Purchaser::GetPriceAnalythics(std::string productID) {
  // Asks for initialisation if it has not been reported yet. Unless the store answers during that
  // call, the lookup below still finds nothing and the result is empty.
  if (!State(app()).m_StoreController) InitializePurchasing();
  const Product* product = Find(productID);
  if (product == nullptr) return {};
  return DecimalText(product->localizedPriceString, app().services().culture->DecimalSeparator());
}

std::string Purchaser::GetCurrency(std::string productID) {
  if (!State(app()).m_StoreController) InitializePurchasing();
  const Product* product = Find(productID);
  return product == nullptr ? std::string() : CurrencyCode(product->localizedPriceString);
}

// Reads all prices first, then saves each one and shows it if a window exists. Without a window
// the saved copies still serve, since a window opened by a later scene load reads them once
// isLoaded is 1.
void Purchaser::SetPriceText() {
  for (int i = 0; i < kPackCount; ++i) _priceProductString[i] = GetPrice(kPacks[i].id);
  Store& store = *app().services().store;
  PurchaseUI* window = CurrentWindow();
  for (int i = 0; i < kPackCount; ++i) {
    store.SetString(SaveKeys::PriceProductText(i), _priceProductString[i]);
    if (window != nullptr) window->SetPurchasePriceText(i, _priceProductString[i]);
  }
  State(app()).isLoaded = 1;
  if (window != nullptr) window->DisableLoadWindow();
}

void Purchaser::OnInitialized() {
  Write("OnInitialized: PASS");
  RunState& run = State(app());
  // Both flags must be set before SetPriceText, because Find returns null without them and every
  // price would be saved as an empty string.
  run.m_StoreController = true;
  run.m_StoreExtensionProvider = true;
  // Skipped once prices are loaded, so a repeated report does not fetch them again.
  if (run.isLoaded == 0) SetPriceText();
}

void Purchaser::OnInitializeFailed(const std::string& reason) {
  Write("OnInitializeFailed InitializationFailureReason:" + reason);
}

// Picks the pack by product id alone. An unknown id is logged, with no money and no analytics
// event.
PurchaseProcessingResult Purchaser::ProcessPurchase(const Product& purchase) {
  const std::string& id = purchase.id;
  if (const Pack* pack = PackFor(id)) {
    Write("ProcessPurchase: PASS. Product: '" + id + "'");
    if (Wallet* wallet = CurrentWallet()) wallet->SetMoney(pack->money);
    GAEvents::Event(app(), pack->event, 1);
    if (AppMetEvents* recorder = CurrentRecorder()) recorder->IAP(id);
  } else {
    Write("ProcessPurchase: FAIL. Unrecognized product: '" + id + "'");
  }
  // Consumed at once either way, so the store never hands it over again.
  return PurchaseProcessingResult::Complete;
}

void Purchaser::OnPurchaseFailed(const Product& product, const std::string& reason) {
  Write("OnPurchaseFailed: FAIL. Product: '" + product.id + "', PurchaseFailureReason: " + reason);
}

// Builds a product that carries nothing but its id, which is enough because ProcessPurchase reads
// no other field. The text returned names the processing result.
std::string Purchaser::ProcessPurchaseById(std::string productId) {
  Product purchase;
  purchase.id = std::move(productId);
  return ProcessPurchase(purchase) == PurchaseProcessingResult::Complete ? "Complete" : "Pending";
}

void Purchaser::OnPurchaseFailedById(std::string productId, std::string reason) {
  Product product;
  product.id = std::move(productId);
  OnPurchaseFailed(product, reason);
}

// The cached reference is tried first and the scene searched only when it is empty. The result can
// still be null, so callers check it.
Wallet* Purchaser::CurrentWallet() {
  if (!_wallet) _wallet = scene().FindObjectOfType<Wallet>();
  return _wallet.get();
}

AppMetEvents* Purchaser::CurrentRecorder() {
  if (!_appMetEvents) _appMetEvents = scene().FindObjectOfType<AppMetEvents>();
  return _appMetEvents.get();
}

PurchaseUI* Purchaser::CurrentWindow() {
  if (!_purchaseUI) _purchaseUI = scene().FindObjectOfType<PurchaseUI>();
  return _purchaseUI.get();
}

// The single gate for product lookups: without a reported initialisation or a store service the
// answer is null, which callers treat as no such product.
const Product* Purchaser::Find(const std::string& productID) {
  Purchases* store = app().services().purchases;
  if (!IsInitialized() || store == nullptr) return nullptr;
  return store->WithId(productID);
}

void Purchaser::Write(const std::string& line) {
  if (Log* log = app().services().log) log->Write(line);
}

}  // namespace dulcora
