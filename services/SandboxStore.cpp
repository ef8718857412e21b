/*
 * Simulates a purchase store as a small state machine plus a queue of listener callbacks.
 * Initialize notes the requested products; Tick or a script call then completes the
 * initialisation, which builds products_ from the catalog and queues the answer. InitiatePurchase
 * parks one id in pending_, and a confirm, cancel or script call turns it into a queued outcome.
 * FlushQueue alone calls the listener, and only if it is still the one an item was queued for.
 * Purchases not yet finished wait in unfinished_ for the next successful initialisation.
 */
#include "services/SandboxStore.h"

#include <algorithm>

namespace dulcora {

namespace {


}  // namespace

SandboxStore::SandboxStore(std::vector<SandboxProduct> catalog, std::string cultureName)
    : SandboxStore(std::move(catalog), std::move(cultureName), Options{}) {}

SandboxStore::SandboxStore(std::vector<SandboxProduct> catalog, std::string cultureName,
                           Options options)
    : catalog_(std::move(catalog)),
      culture_(std::move(cultureName)),
      mode_(options.mode),
      platform_(std::move(options.platform)),
      initLatencySeconds_(options.initLatencySeconds) {}

std::vector<SandboxProduct> SandboxStore::DefaultCatalog() {
  const auto pack = [](std::string id, std::string usd, std::string eur, std::string rub) {
    return SandboxProduct{
        std::move(id),
        ProductType::Consumable,
        {{"en-US", std::move(usd)}, {"de-DE", std::move(eur)}, {"ru-RU", std::move(rub)}}};
  };
  return {
      pack("cake_money_099", "$0.99", "0,99 €", "89,00 ₽"),
      pack("cake_money_299", "$2.99", "2,99 €", "279,00 ₽"),
      pack("cake_money_499", "$4.99", "4,99 €", "459,00 ₽"),
      pack("cake_money_999", "$9.99", "9,99 €", "899,00 ₽"),
      pack("cake_money_1999", "$19.99", "19,99 €", "1 790,00 ₽"),
  };
}

void SandboxStore::Initialize(StoreListener* listener,
                              const std::vector<ProductDefinition>& products) {
  calls_.push_back("Initialize " + std::to_string(products.size()) + " products");
  // A null listener leaves the attached listener and the requested products as they were.
  if (listener == nullptr) return;
  listener_ = listener;
  requested_.clear();
  for (const ProductDefinition& definition : products) {
    // The first definition of an id wins; a repeat is dropped even if its type differs.
    const bool seen =
        std::any_of(requested_.begin(), requested_.end(),
                    [&](const ProductDefinition& d) { return d.id == definition.id; });
    if (!seen) requested_.push_back(definition);
  }
  switch (initState_) {
    case InitState::NotStarted:
      initState_ = InitState::Pending;
      initElapsed_ = 0.0;
      break;
    // The elapsed time is kept: a new listener arriving 0.3 s into a 0.5 s latency waits only the
    // remaining 0.2 s.
    case InitState::Pending:
      break;  // the one under way now answers this listener
    // This path skips the latency and leaves a reason set by FailNextInit unused.
    case InitState::Done:
      // The store is up already (a new run of the game): the new listener
      // hears so on the next delivery, with the products it asked for.
      CompleteInit(AnyRequestedInCatalog() ? std::nullopt
                                           : std::optional<std::string>(kNoProductsAvailable));
      break;
  }
}

void SandboxStore::Detach(StoreListener* listener) {
  calls_.emplace_back("Detach");
  // A late Detach from a listener that has already been replaced must not cut off its successor.
  if (listener != nullptr && listener == listener_) listener_ = nullptr;
}

const Product* SandboxStore::WithId(const std::string& id) const {
  return IsInitialized() ? Known(id) : nullptr;
}

// The first check that fails names the reason, so an unknown id asked for while a purchase is
// pending gets kExistingPurchasePending. A purchase that starts well queues nothing; the listener
// hears of it once it is confirmed, cancelled or scripted.
void SandboxStore::InitiatePurchase(const std::string& id) {
  calls_.push_back("InitiatePurchase " + id);
  if (!IsInitialized()) {
    EnqueueFailed(id, kPurchasingUnavailable);
  } else if (pending_) {
    EnqueueFailed(id, kExistingPurchasePending);
  } else if (const Product* product = Known(id);
             product == nullptr || !product->availableToPurchase) {
    EnqueueFailed(id, kProductUnavailable);
  } else {
    pending_ = id;
  }
}

void SandboxStore::RestoreTransactions(std::function<void(bool ok)> done) {
  calls_.emplace_back("RestoreTransactions");
  if (!done) return;
  // The answer is settled now, not at delivery: a store that finishes initialising in between
  // still answers false.
  Enqueue(Queued{.kind = Queued::Kind::Restore,
                 .target = listener_,
                 .restoreDone = std::move(done),
                 .ok = IsInitialized() && IsApplePlatform(platform_)});
}

void SandboxStore::Tick(double unscaledSeconds) {
  // In Scripted mode a pending initialisation waits for ScriptInitOk or ScriptInitFailed instead.
  if (mode_ == Mode::Simulated && initState_ == InitState::Pending) {
    // Negative and NaN durations count as zero, so the wait never runs backwards.
    initElapsed_ += unscaledSeconds > 0.0 ? unscaledSeconds : 0.0;
    if (initElapsed_ >= initLatencySeconds_) {
      // Taking the reason out makes it fail one initialisation only. It goes before the check for
      // missing products.
      std::optional<std::string> failure = std::exchange(failNextInit_, std::nullopt);
      if (!failure && !AnyRequestedInCatalog()) failure = kNoProductsAvailable;
      CompleteInit(failure);
    }
  }
  // Comes after the completion above, so the listener hears its result in the same tick.
  FlushQueue();
}

// Only Tick uses the reason up; the script calls leave it set. A second call before then replaces
// it.
void SandboxStore::FailNextInit(const std::string& reason) {
  failNextInit_ = reason;
}

// Used up by ConfirmPending; cancelled and scripted purchases leave it in place.
void SandboxStore::FailNextPurchase(const std::string& reason) {
  failNextPurchase_ = reason;
}

bool SandboxStore::ConfirmPending() {
  std::string reason;
  return ConfirmPending(reason);
}

bool SandboxStore::ConfirmPending(std::string& reason) {
  // Callbacks delivered here may start a purchase, so pending_ is read only afterwards.
  FlushQueue();
  if (!pending_) {
    reason = "no purchase is pending";
    return false;
  }
  // Emptied before the listener runs, so that it can start the next purchase from its callback
  // without being refused for this one.
  const std::string id = *std::exchange(pending_, std::nullopt);
  if (failNextPurchase_) {
    EnqueueFailed(id, *std::exchange(failNextPurchase_, std::nullopt));
  } else {
    EnqueueProcess(ProductFor(id));
  }
  FlushQueue();
  // True means that a purchase was pending, even if an injected reason made it fail.
  return true;
}

bool SandboxStore::CancelPending() {
  std::string reason;
  return CancelPending(reason);
}

bool SandboxStore::CancelPending(std::string& reason) {
  FlushQueue();
  if (!pending_) {
    reason = "no purchase is pending";
    return false;
  }
  EnqueueFailed(*std::exchange(pending_, std::nullopt), kUserCancelled);
  FlushQueue();
  return true;
}

bool SandboxStore::ScriptInitOk(std::string& reason) {
  FlushQueue();
  if (initState_ == InitState::NotStarted) {
    reason = "no initialisation is pending";
    return false;
  }
  if (initState_ == InitState::Done) {
    reason = "the store is already initialised";
    return false;
  }
  // A refusal here leaves the state Pending, so ScriptInitFailed or another Initialize with other
  // products is still possible.
  if (!AnyRequestedInCatalog()) {
    reason = "none of the requested products is in the catalog";
    return false;
  }
  CompleteInit(std::nullopt);
  FlushQueue();
  return true;
}

bool SandboxStore::ScriptInitFailed(const std::string& failure, std::string& reason) {
  FlushQueue();
  if (initState_ != InitState::Pending) {
    reason = initState_ == InitState::Done ? "the store is already initialised"
                                           : "no initialisation is pending";
    return false;
  }
  // Neither script call looks at mode_, so in Simulated mode they end the latency early.
  CompleteInit(failure);
  FlushQueue();
  return true;
}

bool SandboxStore::ScriptComplete(const std::string& productId, std::string& reason) {
  FlushQueue();
  if (!IsInitialized()) {
    reason = "the store is not initialised";
    return false;
  }
  if (productId.empty()) {
    reason = "no product id";
    return false;
  }
  // Completing some other product leaves the pending purchase waiting.
  if (pending_ == productId) pending_.reset();
  EnqueueProcess(ProductFor(productId));
  FlushQueue();
  return true;
}

bool SandboxStore::ScriptFailed(const std::string& productId, const std::string& failure,
                                std::string& reason) {
  FlushQueue();
  // An empty pending_ differs from any id, so this covers both no purchase and one of another
  // product.
  if (pending_ != productId) {
    reason = "no purchase of '" + productId + "' is pending";
    return false;
  }
  pending_.reset();
  EnqueueFailed(productId, failure);
  FlushQueue();
  return true;
}

bool SandboxStore::ScriptPlatform(const std::string& name, std::string& reason) {
  if (name.empty()) {
    reason = "the platform name is empty";
    return false;
  }
  // Restores already queued keep the answer worked out for the old name.
  platform_ = name;
  return true;
}

std::vector<std::string> SandboxStore::TakeCalls() {
  return std::exchange(calls_, {});
}

void SandboxStore::EnqueueFailed(const std::string& productId, const std::string& reason) {
  // With nobody to tell, a failure is dropped, whereas EnqueueProcess keeps its purchase for
  // later.
  if (listener_ == nullptr) return;
  Enqueue(Queued{.kind = Queued::Kind::Failed,
                 .target = listener_,
                 .product = ProductFor(productId),
                 .reason = reason});
}

void SandboxStore::EnqueueProcess(const Product& product) {
  if (listener_ == nullptr || !IsInitialized()) {
    unfinished_.push_back(product);  // handed over after the next initialisation
    return;
  }
  Enqueue(Queued{.kind = Queued::Kind::Process, .target = listener_, .product = product});
}

// Delivers the items present on entry, in order. The queue is swapped out first, so callbacks may
// add items without disturbing the loop; those wait for the next flush. Each item is compared with
// listener_ afresh, so a Detach inside one callback stops the following ones.
void SandboxStore::FlushQueue() {
  std::vector<Queued> batch = std::exchange(queue_, {});
  for (Queued& item : batch) {
    if (item.kind == Queued::Kind::Restore) {
      // A restore asked for while no listener was attached is answered regardless of who is
      // attached now; otherwise its listener must still be there.
      if (item.target == nullptr || item.target == listener_) item.restoreDone(item.ok);
      continue;
    }
    if (item.target == nullptr || item.target != listener_) {
      // Its listener is gone; a paid purchase must not be lost with it.
      if (item.kind == Queued::Kind::Process) unfinished_.push_back(item.product);
      continue;
    }
    StoreListener& listener = *item.target;
    switch (item.kind) {
      case Queued::Kind::Initialized:
        listener.OnInitialized();
        break;
      case Queued::Kind::InitFailed:
        listener.OnInitializeFailed(item.reason);
        break;
      case Queued::Kind::Process:
        if (listener.ProcessPurchase(item.product) == PurchaseProcessingResult::Pending) {
          unfinished_.push_back(item.product);
        }
        break;
      case Queued::Kind::Failed:
        listener.OnPurchaseFailed(item.product, item.reason);
        break;
      // Handled before the switch; listed so that the cases cover the whole enum.
      case Queued::Kind::Restore:
        break;
    }
  }
}

void SandboxStore::CompleteInit(const std::optional<std::string>& failure) {
  if (failure) {
    // Stays down until the game initialises again; nothing retries by itself.
    initState_ = InitState::NotStarted;
    products_.clear();
    if (listener_ != nullptr) {
      Enqueue(Queued{.kind = Queued::Kind::InitFailed, .target = listener_, .reason = *failure});
    }
    return;
  }
  products_.clear();
  for (const ProductDefinition& definition : requested_) {
    // Ids missing from the catalog are left out, which is why WithId finds nothing for them. The
    // type comes from the game's definition, the price from the catalog.
    if (const SandboxProduct* entry = CatalogEntry(definition.id)) {
      products_.push_back(Product{definition.id, definition.type, PriceOf(*entry), true});
    }
  }
  // Must come before the loop below: until the state is Done, EnqueueProcess would put each
  // purchase straight back into unfinished_.
  initState_ = InitState::Done;
  if (listener_ == nullptr) return;
  // Queued ahead of the unfinished purchases, so OnInitialized precedes their ProcessPurchase
  // calls.
  Enqueue(Queued{.kind = Queued::Kind::Initialized, .target = listener_});
  for (const Product& product : std::exchange(unfinished_, {})) EnqueueProcess(product);
}

bool SandboxStore::AnyRequestedInCatalog() const {
  return std::any_of(requested_.begin(), requested_.end(),
                     [this](const ProductDefinition& d) { return CatalogEntry(d.id) != nullptr; });
}

const Product* SandboxStore::Known(const std::string& id) const {
  const auto found = std::find_if(products_.begin(), products_.end(),
                                  [&](const Product& p) { return p.id == id; });
  return found == products_.end() ? nullptr : &*found;
}

// Falls back in steps: the product as offered, then a catalog entry that was not requested, priced
// but unavailable, then a bare consumable.
Product SandboxStore::ProductFor(const std::string& id) const {
  if (const Product* known = Known(id)) return *known;
  if (const SandboxProduct* entry = CatalogEntry(id)) {
    return Product{id, entry->type, PriceOf(*entry), false};
  }
  return Product{id, ProductType::Consumable, "", false};
}

const SandboxProduct* SandboxStore::CatalogEntry(const std::string& id) const {
  const auto found = std::find_if(catalog_.begin(), catalog_.end(),
                                  [&](const SandboxProduct& p) { return p.id == id; });
  return found == catalog_.end() ? nullptr : &*found;
}

// With prices for en-US and de-DE, the culture fr-FR gets the en-US text. Without en-US, the first
// culture in map order serves; without prices, the text is empty.
std::string SandboxStore::PriceOf(const SandboxProduct& entry) const {
  if (const auto it = entry.prices.find(culture_); it != entry.prices.end()) return it->second;
  if (const auto it = entry.prices.find(kFallbackCulture); it != entry.prices.end()) {
    return it->second;
  }
  return entry.prices.empty() ? std::string() : entry.prices.begin()->second;
}

}  // namespace dulcora
