/*
 * Forwards design events, or drops them when there is no service; magnitudes above 16777216 may be
 * rounded by the float.
 */
#include "analytics/GAEvents.h"

#include "host/AppContext.h"
#include "platform/Analytics.h"

namespace dulcora {

void GAEvents::Event(AppContext& app, const std::string& eventName, int value) {
  if (DesignEvents* events = app.services().designEvents)
    events->NewDesignEvent(eventName, static_cast<float>(value));
}

}  // namespace dulcora
