/*
 * Turns game happenings into analytics records: an operation fills eventParameters through Set,
 * then Send builds one JSON object from the list, records it and clears the list. The list is
 * shared by the operations, so a parameter set without a following Send would ride along with the
 * next event. OnCreate registers a single recorder per application context, which Instance hands
 * out.
 */
#include "analytics/AppMetEvents.h"

#include "host/AppContext.h"
#include "host/Scene.h"
#include "platform/Analytics.h"
#include "platform/Culture.h"

namespace dulcora {

namespace {
// The analytics log's service name for the recorder's events.
constexpr const char* kService = "recorder";
}  // namespace

// Null until a recorder's OnCreate has registered it, so callers have to check.
AppMetEvents* AppMetEvents::Instance(AppContext& app) {
  return app.State<Registration>().Instance.get();
}

void AppMetEvents::Ops(OpBinder& b) {
  b("VideoAdsWatch", &AppMetEvents::VideoAdsWatch);
  b("ClickAdsWatch", &AppMetEvents::ClickAdsWatch);
  b("IAP", &AppMetEvents::IAP);
  b("InterstitialAdsWatch", &AppMetEvents::InterstitialAdsWatch);
  b("LevelStartEvent", &AppMetEvents::LevelStartEvent);
  b("LevelFinishEvent", &AppMetEvents::LevelFinishEvent);
}

void AppMetEvents::OnCreate() {
  Registration& registration = app().State<Registration>();
  // The recorder registered first stays. A later copy destroys its whole game object, so other
  // components on that object go with it.
  if (AppMetEvents* live = registration.Instance.get(); live != nullptr && live != this) {
    scene().Destroy(&gameObject());
    return;
  }
  registration.Instance = this;
  scene().KeepAcrossLoads(gameObject());
}

void AppMetEvents::VideoAdsWatch(std::string _placement, std::string _result) {
  Set("placement", _placement);
  Set("result", _result);
  Send("VideoAdsWatch");
}

void AppMetEvents::ClickAdsWatch() {
  Set("placement", "click_ads");
  Send("ClickAdsWatch");
}

void AppMetEvents::IAP(std::string id) {
  Set("inapp_id", id);
  Send("IAP");
}

void AppMetEvents::InterstitialAdsWatch(std::string _placement, std::string _result) {
  Set("placement", _placement);
  Set("result", _result);
  Send("InterstitialAdsWatch");
}

void AppMetEvents::LevelStartEvent(std::string type, int _level, int _gameCount, int loop) {
  SetLevelParameters(type, _level, _gameCount, loop);
  Send("LevelStartEvent");
}

void AppMetEvents::LevelFinishEvent(std::string type, int _level, std::string _result,
                                    int _gameCount, float _gametimer, int loop) {
  SetLevelParameters(type, _level, _gameCount, loop);
  Set("result", _result);
  // Sent as text without decimals: 41.5 becomes "42".
  Set("time", app().services().culture->Fixed(_gametimer, 0));
  Send("LevelFinishEvent");
}

void AppMetEvents::SetLevelParameters(const std::string& type, int level, int gameCount, int loop) {
  Set("level_type", type);
  Set("level_number", std::to_string(level));
  Set("level_count", std::to_string(gameCount));
  // Stays a number in the record, while the level and the game count become text.
  Set("level_loop", loop);
  Set("level_random", "0");
}

// The dump here pairs with the parse in Send: the text "3" is held with its quotes and comes back
// as text, the number 2 without them.
void AppMetEvents::Set(const std::string& name, const nlohmann::json& value) {
  // Text that is not valid UTF-8 is replaced rather than lose the event.
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // A map: setting a name again replaces its value.
  for (Parameter& p : eventParameters) {
    if (p.name == name) {
      p.value = std::move(text);
      return;
    }
  }
  eventParameters.push_back({name, std::move(text)});
}

void AppMetEvents::Send(const std::string& event) {
  nlohmann::json values = nlohmann::json::object();
  for (const Parameter& p : eventParameters) values[p.name] = nlohmann::json::parse(p.value);
  if (AnalyticsLog* log = app().services().analytics) log->Record(kService, event, values);
  // Cleared even when there is no analytics log, so unsent parameters do not leak into a later
  // event.
  eventParameters.clear();
}

}  // namespace dulcora
