/*
 * Stores a new texture offset and touches the object only on a real change.
 */
#include "host/MaterialView.h"

#include "host/GameObject.h"

namespace dulcora {

void MaterialView::SetTextureOffset(Vec2 offset) {
  if (textureOffset == offset) return;
  textureOffset = offset;
  gameObject().Touch();
}

}  // namespace dulcora
