/*
 * Maps a bag of part pointers onto the service interfaces and packs the work of a frame start into
 * a closure beside them.
 */
#include "app/ServiceWiring.h"

#include "host/MainThreadQueue.h"
#include "services/AnalyticsSink.h"
#include "services/LocalNotificationService.h"
#include "services/ManualClock.h"
#include "services/SandboxStore.h"
#include "services/SimulatedAdNetwork.h"

namespace dulcora {

Services ServiceWiring::Wire(const ServiceParts& p) {
  Services s;
  s.store = p.store;
  s.clock = p.manualClock != nullptr ? p.manualClock : p.clock;
  s.culture = p.culture;
  s.random = p.random;
  s.localization = p.localization;
  s.http = p.http;
  s.urls = p.urls;
  s.ads = p.ads;
  s.purchases = p.purchases;
  s.notifications = p.notifications;
  s.designEvents = p.analytics;
  s.attribution = p.analytics;
  s.social = p.analytics;
  s.publisher = p.analytics;
  s.analytics = p.analytics;
  s.log = p.log;
  s.settings = p.settings;
  // The capture copies the pointers, not the objects, so a part that is set must outlive the last
  // call of tick.
  s.tick = [p](double realSeconds) {
    // The clock first, so that the answers handed over see this frame's time.
    if (p.manualClock) p.manualClock->Advance(realSeconds);
    // Before the services tick, so that what the queued work hands them is there for this frame's
    // step.
    if (p.mainThread) p.mainThread->Drain();
    if (p.ads) p.ads->Tick(realSeconds);
    if (p.purchases) p.purchases->Tick(realSeconds);
    if (p.analytics) p.analytics->Tick(realSeconds);
  };
  return s;
}

}  // namespace dulcora
