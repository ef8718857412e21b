/*
 * Makes the five presentation components known to the type registry; the camera test calls this
 * before it runs a scene whose JSON names CameraScript as a type.
 */
#include "presentation/PresentationComponents.h"

#include "host/TypeRegistry.h"
#include "presentation/AudioManager.h"
#include "presentation/CameraScript.h"
#include "presentation/CursorView.h"
#include "presentation/GarlandMix.h"
#include "presentation/GarlandSwitch.h"

namespace dulcora {

void RegisterPresentationComponents(TypeRegistry& registry) {
  registry.Register<AudioManager>();
  registry.Register<CameraScript>();
  registry.Register<CursorView>();
  registry.Register<GarlandMix>();
  registry.Register<GarlandSwitch>();
}

}  // namespace dulcora
