#pragma once
#include <functional>
#include <string>
#include <vector>

namespace dulcora {

// An in-app purchase store. Every callback runs on the main thread.
enum class ProductType { Consumable, NonConsumable, Subscription };

struct ProductDefinition {
  std::string id;
  ProductType type = ProductType::Consumable;
};

struct Product {
  std::string id;
  ProductType type = ProductType::Consumable;
  std::string localizedPriceString;  // "$0.99", "0,99 €"
  bool availableToPurchase = false;
};

enum class PurchaseProcessingResult { Complete, Pending };

// What the game implements to hear from the store.
class StoreListener {
 public:
  virtual ~StoreListener() = default;
  virtual void OnInitialized() = 0;
  virtual void OnInitializeFailed(const std::string& reason) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const Product& product) = 0;
  virtual void OnPurchaseFailed(const Product& product, const std::string& reason) = 0;
};

class Purchases {
 public:
  virtual ~Purchases() = default;
  virtual void Initialize(StoreListener* listener, const std::vector<ProductDefinition>& products) = 0;
  // Drops the listener (its owner is going away).
  virtual void Detach(StoreListener* listener) = 0;
  virtual bool IsInitialized() const = 0;
  // Nullptr when the store does not know the id or is not initialised.
  virtual const Product* WithId(const std::string& id) const = 0;
  virtual void InitiatePurchase(const std::string& id) = 0;
  // "Android", "IPhonePlayer", "OSXPlayer", "WebPlayer", ...
  virtual std::string Platform() const = 0;
  // Apple platforms restore through the store; the callback reports the outcome.
  virtual void RestoreTransactions(std::function<void(bool ok)> done) = 0;
};

// The platforms whose store restores purchases itself (Purchases::Platform's names).
inline bool IsApplePlatform(const std::string& platform) {
  return platform == "IPhonePlayer" || platform == "OSXPlayer";
}

}  // namespace dulcora
