/*
 * Shows one of three garland objects at scene start and converts the choice between enum and JSON.
 * Get falls back to the number for a value without a name, and Set accepts both forms, so what Get
 * writes can be read back.
 */
#include "presentation/GarlandMix.h"

#include <limits>

#include "host/GameObject.h"

namespace dulcora {

namespace {
constexpr std::pair<GarlandType, const char*> kTypes[] = {
    {GarlandType::Mix, "Mix"}, {GarlandType::Yellow, "Yellow"}, {GarlandType::Red, "Red"}};
}  // namespace

Json FieldTraits<GarlandType>::Get(const GarlandType& v, const FieldIo&) {
  for (const auto& [type, name] : kTypes)
    if (type == v) return name;
  return static_cast<int>(v);
}

std::string FieldTraits<GarlandType>::Set(GarlandType& v, const Json& j, const FieldIo&) {
  if (j.is_string()) {
    for (const auto& [type, name] : kTypes) {
      if (j.get<std::string>() == name) {
        v = type;
        return {};
      }
    }
  } else if (j.is_number_integer()) {
    // Read wide first, so that a number beyond int is refused instead of being changed by the
    // cast.
    const long long n = j.get<long long>();
    if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
      v = static_cast<GarlandType>(static_cast<int>(n));
      return {};
    }
  }
  return "expected \"Mix\", \"Yellow\", \"Red\" or an int, got " + DescribeJson(j);
}

void GarlandMix::OnSceneStart() {
  for (const ObjectRef& garland : {gMix, gYellow, gRed})
    if (garland) garland->SetActive(false);
  // Stays empty when type matches no case, such as a stored 7, and then all three remain hidden.
  ObjectRef chosen;
  switch (type) {
    case GarlandType::Mix:
      chosen = gMix;
      break;
    case GarlandType::Yellow:
      chosen = gYellow;
      break;
    case GarlandType::Red:
      chosen = gRed;
      break;
  }
  if (chosen) chosen->SetActive(true);
}

}  // namespace dulcora
