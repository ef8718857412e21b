/*
 * Turns analytics calls into uniform entries held in memory and, when a file is open, written out
 * as JSON lines. The service methods only pack their arguments into a JSON object and pass it to
 * Add, the one place that stores and writes. Social start-up is the exception with state: Init
 * merely marks it pending, and the next Tick settles the result and runs the waiting callbacks.
 */
#include "services/AnalyticsSink.h"

#include <utility>

namespace dulcora {

using nlohmann::json;

namespace {

// Secrets never reach the log, only how long they are.
std::string Masked(const std::string& secret) {
  return "<len " + std::to_string(secret.size()) + ">";
}

// Keeps the key in the entry with a null value when the optional is empty, while a present 0 stays
// 0.
template <typename T>
json OrNull(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

}  // namespace

AnalyticsSink::AnalyticsSink(const std::filesystem::path& jsonLinesFile) {
  // Append mode leaves the lines of earlier runs in place.
  file_.emplace(jsonLinesFile, std::ios::out | std::ios::app);
  if (!*file_) {
    fileError_ = "cannot open " + jsonLinesFile.string() + " for appending";
    // With the stream gone, Add needs to test only whether file_ holds a value.
    file_.reset();
  }
}

void AnalyticsSink::Initialize() {
  Add("design", "Initialize", json::object());
}

void AnalyticsSink::NewDesignEvent(const std::string& name, float value) {
  Add("design", "NewDesignEvent", json{{"name", name}, {"value", static_cast<double>(value)}});
}

void AnalyticsSink::Start(const AttributionConfig& config) {
  Add("attribution", "Start",
      json{{"appToken", Masked(config.appToken)},
           {"environment", config.environment},
           {"allowSuppressLogLevel", config.allowSuppressLogLevel},
           {"logLevel", config.logLevel},
           {"sendInBackground", config.sendInBackground}});
}

void AnalyticsSink::Init(std::function<void()> onInitComplete) {
  Add("social", "Init", json::object());
  socialInitPending_ = true;
  // An empty function is not queued, since calling it in Tick would throw; the pending flag still
  // lets the Init complete.
  if (onInitComplete) socialCallbacks_.push_back(std::move(onInitComplete));
}

void AnalyticsSink::ActivateApp() {
  // Kept even when uninitialised (the real SDK would drop it), marked so.
  Add("social", "ActivateApp", json{{"initialized", socialInitialized_}});
}

void AnalyticsSink::GameStart() {
  Add("publisher", "GameStart", json::object());
}

void AnalyticsSink::SetPlayerLevel(int level) {
  Add("publisher", "SetPlayerLevel", json{{"level", level}});
}

void AnalyticsSink::LevelComplete(const LevelCompleteArgs& args) {
  Add("publisher", "LevelComplete",
      json{{"level", args.level},
           {"attempt", args.attempt},
           {"score", OrNull(args.score)},
           {"reward", OrNull(args.reward)},
           {"levelCollection1", args.levelCollection1},
           {"levelCollection2", args.levelCollection2},
           {"missionType", args.missionType},
           {"missionName", args.missionName},
           {"extraData", json(args.extraData)}});
}

void AnalyticsSink::Record(const std::string& service, const std::string& name,
                           const json& values) {
  Add(service, name, values);
}

void AnalyticsSink::Tick(double /*unscaledSeconds*/) {
  if (!socialInitPending_) return;
  // Several Inits before one Tick share this single completion, so two calls give two entries and
  // two callbacks but one change of state.
  socialInitPending_ = false;
  // A failure only keeps an SDK down that was not up yet.
  if (!std::exchange(failNextSocialInit_, false)) socialInitialized_ = true;
  // The list is emptied before the first call, so a callback may call Init again: its own callback
  // joins the fresh list and waits for the following Tick.
  for (const std::function<void()>& callback : std::exchange(socialCallbacks_, {})) callback();
}

std::vector<AnalyticsSink::Entry> AnalyticsSink::TakeNew() {
  return std::exchange(entries_, {});
}

json AnalyticsSink::ToJson(const Entry& entry) {
  return json{{"service", entry.service}, {"name", entry.name}, {"values", entry.values}};
}

void AnalyticsSink::Add(std::string service, std::string name, json values) {
  // The arguments are moved from here, so the write below reads the stored entry instead.
  entries_.push_back(Entry{std::move(service), std::move(name), std::move(values)});
  if (file_) {
    // Text that is not valid UTF-8 is replaced rather than lose the line.
    *file_ << ToJson(entries_.back()).dump(-1, ' ', false, json::error_handler_t::replace) << '\n'
           << std::flush;
  }
}

}  // namespace dulcora
