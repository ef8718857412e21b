#pragma once
#include <cstdint>

#include "host/Field.h"
#include "host/Ref.h"

namespace dulcora {

// What one shop level brings into view, and what reaching it costs.
struct ExpandShopDetails {
  // The price of reaching this level; the first level's is never paid.
  std::int32_t price = 0;
  // The area revealed at this level; may be absent.
  ObjectRef ShopDetails;
  // Only the current level's floor is shown.
  ObjectRef Floor;
  // The buy control of the shop line with this level's index.
  ObjectRef UIButton;
  // The sign in the scene and its counterpart on screen, hidden once reached.
  ObjectRef SaleTablet;
  ObjectRef UISaleTablet;

  void Fields(FieldVisitor& f) {
    f("price", price);
    f("ShopDetails", ShopDetails);
    f("Floor", Floor);
    f("UIButton", UIButton);
    f("SaleTablet", SaleTablet);
    f("UISaleTablet", UISaleTablet);
  }
};

}  // namespace dulcora
