#pragma once
#include <array>
#include <string>

#include "host/Component.h"
#include "platform/Purchases.h"

namespace dulcora {

class AppMetEvents;
class PurchaseUI;
class Wallet;

// Sells the five money packs through the store: registers them when the game
// starts, fills the purchase window's prices once per application run, starts
// a purchase when a pack's button is pressed and credits the pack when the
// store reports it paid. One Purchaser serves the whole run; copies that come
// with later scene loads remove themselves.
class Purchaser final : public Component, public StoreListener {
  DULCORA_COMPONENT(Purchaser)
 public:
  static constexpr const char* cake_money_099 = "cake_money_099";
  static constexpr const char* cake_money_299 = "cake_money_299";
  static constexpr const char* cake_money_499 = "cake_money_499";
  static constexpr const char* cake_money_999 = "cake_money_999";
  static constexpr const char* cake_money_1999 = "cake_money_1999";
  static constexpr int kPackCount = 5;
  // The money pack i (in the order of the buttons) gives; 0 outside them.
  static double PackMoney(int i);

  // What would be class-wide in the game lives per application run. The
  // store itself stands for both the controller and the extension provider;
  // the two flags say whether it has reported its initialisation.
  struct RunState {
    Ref<Purchaser> _instance;
    bool m_StoreController = false;
    bool m_StoreExtensionProvider = false;
    int isLoaded = 0;
  };
  static RunState& State(AppContext& app);
  static Purchaser* Instance(AppContext& app) { return State(app)._instance.get(); }

  ~Purchaser() override;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnCreate() override;
  void OnSceneStart() override;

  void Buy_Money_099() { BuyProductID(cake_money_099); }
  void Buy_Money_299() { BuyProductID(cake_money_299); }
  void Buy_Money_499() { BuyProductID(cake_money_499); }
  void Buy_Money_999() { BuyProductID(cake_money_999); }
  void Buy_Money_1999() { BuyProductID(cake_money_1999); }
  void BuyProductID(std::string productId);
  void RestorePurchases();
  bool IsInitialized();
  void InitializePurchasing();
  std::string GetPrice(std::string productID);
  std::string GetPriceAnalythics(std::string productID);
  std::string GetCurrency(std::string productID);
  void SetPriceText();

  // StoreListener
  void OnInitialized() override;
  void OnInitializeFailed(const std::string& reason) override;
  PurchaseProcessingResult ProcessPurchase(const Product& purchase) override;
  void OnPurchaseFailed(const Product& product, const std::string& reason) override;

  std::array<std::string, kPackCount> _priceProductString;
  Ref<Wallet> _wallet;
  Ref<AppMetEvents> _appMetEvents;
  Ref<PurchaseUI> _purchaseUI;

 private:
  // The store's callbacks as the driver and controls can run them, by id.
  std::string ProcessPurchaseById(std::string productId);
  void OnPurchaseFailedById(std::string productId, std::string reason);
  void OnInitializeFailedOp(std::string reason) { OnInitializeFailed(reason); }

  // The partners looked up at scene start; looked up again when a scene
  // load replaced them, since this object outlives the scene it started in.
  Wallet* CurrentWallet();
  AppMetEvents* CurrentRecorder();
  PurchaseUI* CurrentWindow();
  const Product* Find(const std::string& productID);
  void Write(const std::string& line);

  // The store this object listens to, so it can leave it when it goes.
  Purchases* listeningTo_ = nullptr;
};

}  // namespace dulcora
