/*
 * Brings up the social platform SDK and then the design-event service, either of which may be
 * missing. An SDK that is already up is activated at once; otherwise its answer arrives through
 * InitCallback, which asks for the state again because the answer carries no result.
 */
#include "analytics/FBAnalytic.h"

#include "host/AppContext.h"
#include "platform/Analytics.h"
#include "platform/Log.h"

namespace dulcora {

void FBAnalytic::OnCreate() {
  const Services& s = app().services();
  if (SocialPlatform* social = s.social) {
    if (social->IsInitialized()) {
      social->ActivateApp();
    } else {
      // The SDK answers later; by then this object may be gone with its scene.
      Ref<FBAnalytic> self(this);
      social->Init([self] {
        if (FBAnalytic* live = self.get()) live->InitCallback();
      });
    }
  }
  if (DesignEvents* events = s.designEvents) events->Initialize();
}

void FBAnalytic::InitCallback() {
  const Services& s = app().services();
  if (s.social != nullptr && s.social->IsInitialized()) {
    s.social->ActivateApp();
  } else if (s.log != nullptr) {
    s.log->Write("Failed to Initialize the social platform SDK");
  }
}

}  // namespace dulcora
