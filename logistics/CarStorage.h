#pragma once
#include <cstdint>

#include "host/Component.h"

namespace dulcora {

// The delivery truck of a factory line. Only the part the line storage uses
// is here so far: hiring the line's manager makes the truck automatic. Trips,
// loading, upgrades and the tutorial hook come with the truck itself, which
// completes this class.
class CarStorage : public Component {
  DULCORA_COMPONENT(CarStorage)
 public:
  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;

  void HireManager();

  std::int32_t id = 0;
  std::int32_t _carAutomatic = 0;
};

}  // namespace dulcora
