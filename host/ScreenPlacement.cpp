/*
 * Moves the placement's offset, touching the object only on real changes.
 */
#include "host/ScreenPlacement.h"

#include "host/GameObject.h"

namespace dulcora {

void ScreenPlacement::SetOffset(Vec2 o) {
  if (offset == o) return;
  offset = o;
  gameObject().Touch();
}

}  // namespace dulcora
