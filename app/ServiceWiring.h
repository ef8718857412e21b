#pragma once
#include "host/AppContext.h"

namespace dulcora {

class AnalyticsSink;
class LocalNotificationService;
class MainThreadQueue;
class ManualClock;
class SandboxStore;
class SimulatedAdNetwork;

// The services one run is built from. Null parts are simply not there.
struct ServiceParts {
  Store* store = nullptr;
  Clock* clock = nullptr;
  // When set, the clock: it moves on by each frame's real time.
  ManualClock* manualClock = nullptr;
  const Culture* culture = nullptr;
  Random* random = nullptr;
  Localization* localization = nullptr;
  HttpClient* http = nullptr;
  UrlOpener* urls = nullptr;
  SimulatedAdNetwork* ads = nullptr;
  SandboxStore* purchases = nullptr;
  LocalNotificationService* notifications = nullptr;
  // Every analytics service: design events, attribution, social, publisher.
  AnalyticsSink* analytics = nullptr;
  Log* log = nullptr;
  const SettingsReader* settings = nullptr;
  // Drained at every frame start: work handed to the main thread.
  MainThreadQueue* mainThread = nullptr;
};

// The one place the services of a run are put together, for the app and the
// tests alike: the interfaces the game sees, and the frame-start tick that
// moves the clock, drains the main-thread queue and lets the simulated
// services (ads, purchases, analytics) move on by the frame's real time.
class ServiceWiring {
 public:
  static Services Wire(const ServiceParts& parts);
};

}  // namespace dulcora
