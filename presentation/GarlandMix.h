#pragma once
#include <string>

#include "host/Component.h"

namespace dulcora {

// Which of the three garlands a wall shows.
enum class GarlandType { Mix = 0, Yellow = 1, Red = 2 };

template <>
struct FieldTraits<GarlandType> {
  // Written by name ("Mix", "Yellow", "Red") or by number; a number of no
  // garland is kept as it is and shows none.
  static Json Get(const GarlandType& v, const FieldIo&);
  static std::string Set(GarlandType& v, const Json& j, const FieldIo&);
  static void Remap(GarlandType&, const RefRemap&) {}
};

// A festive garland in one of three looks, chosen on the scene: when the
// scene starts only the chosen one is shown.
class GarlandMix final : public Component {
  DULCORA_COMPONENT(GarlandMix)
 public:
  void Fields(FieldVisitor& f) override {
    f("gMix", gMix);
    f("gYellow", gYellow);
    f("gRed", gRed);
    f("type", type);
  }
  void OnSceneStart() override;

  ObjectRef gMix;
  ObjectRef gYellow;
  ObjectRef gRed;
  GarlandType type = GarlandType::Mix;
};

}  // namespace dulcora
