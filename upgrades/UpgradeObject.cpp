/*
 * Turns the badge kind into JSON and back, by name where one exists and by number otherwise, with
 * one name table serving both directions.
 */
#include "upgrades/UpgradeObject.h"

#include <limits>
#include <utility>

namespace dulcora {

namespace {
constexpr std::pair<UpgradeObject, const char*> kKinds[] = {{UpgradeObject::Storage, "Storage"},
                                                            {UpgradeObject::Car, "Car"},
                                                            {UpgradeObject::Factory, "Factory"},
                                                            {UpgradeObject::Shop, "Shop"}};
}  // namespace

Json FieldTraits<UpgradeObject>::Get(const UpgradeObject& v, const FieldIo&) {
  for (const auto& [kind, name] : kKinds)
    if (kind == v) return name;
  return static_cast<int>(v);
}

// Returns an error text and leaves v untouched when the value fits neither form.
std::string FieldTraits<UpgradeObject>::Set(UpgradeObject& v, const Json& j, const FieldIo&) {
  if (j.is_string()) {
    for (const auto& [kind, name] : kKinds) {
      if (j.get<std::string>() == name) {
        v = kind;
        return {};
      }
    }
  } else if (j.is_number_integer()) {
    const long long n = j.get<long long>();
    // Checked before narrowing to int. A number without a name passes too: 7 is kept, and Get
    // writes it back as 7.
    if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
      v = static_cast<UpgradeObject>(static_cast<int>(n));
      return {};
    }
  }
  return "expected \"Storage\", \"Car\", \"Factory\", \"Shop\" or an int, got " + DescribeJson(j);
}

}  // namespace dulcora
