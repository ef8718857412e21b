#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Purchases.h"

namespace dulcora {

// What the sandbox store sells: an id, its type and its price text per culture
// name, e.g. {"en-US", "$0.99"}, {"de-DE", "0,99 €"}.
struct SandboxProduct {
  std::string id;
  ProductType type = ProductType::Consumable;
  std::map<std::string, std::string, std::less<>> prices;
};

// The host's in-app purchase store: no money moves, the player confirms or
// cancels each purchase in the client.
//
// Everything the game's own calls cause reaches its listener on the next Tick
// or control call, never from inside the game's call. Control calls (Confirm,
// Cancel, Script*) deliver what is queued first and then answer at once.
//
// Products the game asks for that the catalog lacks are unavailable: after
// initialisation WithId returns nullptr for them and a purchase of one fails
// with "ProductUnavailable". If none of the asked-for products is in the
// catalog, initialisation fails with "NoProductsAvailable".
//
// A purchase the listener answers with Pending stays unfinished and is handed
// to ProcessPurchase again after the next successful initialisation, as is one
// confirmed while no listener was attached.
class SandboxStore final : public Purchases {
 public:
  enum class Mode { Simulated, Scripted };
  struct Options {
    Mode mode = Mode::Simulated;
    std::string platform = "WebPlayer";
    double initLatencySeconds = 0.5;  // Simulated mode
  };

  // Failure reasons the store reports.
  static constexpr const char* kUserCancelled = "UserCancelled";
  static constexpr const char* kExistingPurchasePending = "ExistingPurchasePending";
  static constexpr const char* kProductUnavailable = "ProductUnavailable";
  static constexpr const char* kPurchasingUnavailable = "PurchasingUnavailable";
  static constexpr const char* kNoProductsAvailable = "NoProductsAvailable";

  // The culture whose price is shown when the current culture has none.
  static constexpr const char* kFallbackCulture = "en-US";

  SandboxStore(std::vector<SandboxProduct> catalog, std::string cultureName);
  SandboxStore(std::vector<SandboxProduct> catalog, std::string cultureName, Options options);

  // The game's five money packs, priced in en-US, de-DE and ru-RU.
  static std::vector<SandboxProduct> DefaultCatalog();

  // Purchases
  void Initialize(StoreListener* listener, const std::vector<ProductDefinition>& products) override;
  void Detach(StoreListener* listener) override;
  bool IsInitialized() const override { return initState_ == InitState::Done; }
  // The pointer stays valid until the next initialisation.
  const Product* WithId(const std::string& id) const override;
  void InitiatePurchase(const std::string& id) override;
  std::string Platform() const override { return platform_; }
  // Ok on Apple platforms once initialised; the answer comes on the next Tick.
  void RestoreTransactions(std::function<void(bool ok)> done) override;

  // The device's culture changed: prices read from now on (the next
  // initialisation's) are that culture's.
  void SetCulture(std::string cultureName) { culture_ = std::move(cultureName); }

  // Once per frame with the frame's real duration: the simulated
  // initialisation (Simulated mode) and the queued callbacks.
  void Tick(double unscaledSeconds);

  // Simulated injections, each for one occasion: the next initialisation
  // fails with the reason; the next purchase the player confirms fails with it.
  void FailNextInit(const std::string& reason);
  void FailNextPurchase(const std::string& reason);

  // The purchase waiting for the player, by product id.
  std::optional<std::string> PendingPurchase() const { return pending_; }
  // The player pays (ProcessPurchase) or backs out ("UserCancelled"). False
  // when nothing is pending.
  bool ConfirmPending();
  bool ConfirmPending(std::string& reason);
  bool CancelPending();
  bool CancelPending(std::string& reason);

  // Scripted outcomes; false, with the reason, when they make no sense.
  bool ScriptInitOk(std::string& reason);
  bool ScriptInitFailed(const std::string& failure, std::string& reason);
  // The store delivers a completed purchase. It need not answer a pending
  // one (stores deliver deferred and restored purchases unasked), and the id
  // need not be known: such a product arrives unavailable, without a price.
  bool ScriptComplete(const std::string& productId, std::string& reason);
  // Fails the pending purchase of that product.
  bool ScriptFailed(const std::string& productId, const std::string& failure, std::string& reason);
  bool ScriptPlatform(const std::string& name, std::string& reason);

  // The calls the game made since the last take, e.g. "InitiatePurchase <id>".
  std::vector<std::string> TakeCalls();

 private:
  enum class InitState { NotStarted, Pending, Done };

  // A callback waiting for delivery, meant for the listener attached when it
  // was queued (`target`, null: none).
  struct Queued {
    enum class Kind { Initialized, InitFailed, Process, Failed, Restore } kind;
    StoreListener* target = nullptr;
    Product product;
    std::string reason;
    std::function<void(bool)> restoreDone;
    bool ok = false;
  };

  void Enqueue(Queued item) { queue_.push_back(std::move(item)); }
  void EnqueueFailed(const std::string& productId, const std::string& reason);
  void EnqueueProcess(const Product& product);
  void FlushQueue();
  void CompleteInit(const std::optional<std::string>& failure);
  bool AnyRequestedInCatalog() const;
  const Product* Known(const std::string& id) const;
  // The store's product for the id, or a bare unavailable one.
  Product ProductFor(const std::string& id) const;
  const SandboxProduct* CatalogEntry(const std::string& id) const;
  std::string PriceOf(const SandboxProduct& entry) const;

  std::vector<SandboxProduct> catalog_;
  std::string culture_;
  Mode mode_;
  std::string platform_;
  double initLatencySeconds_;

  StoreListener* listener_ = nullptr;
  std::vector<ProductDefinition> requested_;
  InitState initState_ = InitState::NotStarted;
  double initElapsed_ = 0.0;
  std::vector<Product> products_;
  std::optional<std::string> failNextInit_;
  std::optional<std::string> failNextPurchase_;
  std::optional<std::string> pending_;
  std::vector<Product> unfinished_;
  std::vector<Queued> queue_;
  std::vector<std::string> calls_;
};

}  // namespace dulcora
