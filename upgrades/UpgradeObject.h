#pragma once
#include <string>

#include "host/Field.h"

namespace dulcora {

// What an upgrade badge watches. The numbering is the badges' own.
enum class UpgradeObject { Storage = 0, Car = 1, Factory = 2, Shop = 3 };

template <>
struct FieldTraits<UpgradeObject> {
  // Written by name ("Storage", "Car", "Factory", "Shop") or by number; a
  // number of no kind is kept and watches nothing.
  static Json Get(const UpgradeObject& v, const FieldIo&);
  static std::string Set(UpgradeObject& v, const Json& j, const FieldIo&);
  static void Remap(UpgradeObject&, const RefRemap&) {}
};

}  // namespace dulcora
