/*
 * Turns a store, a set of host records and a list of touches into JSON and back. Each pair of
 * functions shares one shape: a store key maps to an object whose single member names the kind, a
 * record name maps to its text, and a touch holds a phase name and four numbers. The readers check
 * the shape before taking a value and report failure with a reason or an empty optional. Nothing
 * is kept between calls.
 */
#include "app/Recording.h"

#include "app/GameSession.h"
#include "host/HostRecords.h"
#include "platform/Store.h"
#include "services/LocalNotificationService.h"

namespace dulcora {
namespace {

// RecordsJson writes just these names, while FillRecords takes whatever names it is given, so a
// record added here needs no change on the reading side.
constexpr const char* kRecordNames[] = {GameSession::kCultureRecord,
                                        LocalNotificationService::kRecordName};

// Both directions search this one table, so a phase has the same name when written and when read.
constexpr std::pair<const char*, TouchPhase> kPhases[] = {{"began", TouchPhase::Began},
                                                          {"moved", TouchPhase::Moved},
                                                          {"stationary", TouchPhase::Stationary},
                                                          {"ended", TouchPhase::Ended},
                                                          {"canceled", TouchPhase::Canceled}};

}  // namespace

Json Recording::StoreJson(const Store& store) {
  Json all = Json::object();
  for (const std::string& key : store.Keys()) {
    StoreKind kind{};
    if (!store.KindOf(key, kind)) continue;
    switch (kind) {
      case StoreKind::Int:
        all[key] = {{"int", store.GetInt(key)}};
        break;
      case StoreKind::Float:
        // A double holds any float exactly, so the cast back in FillStore gives the same float.
        all[key] = {{"float", static_cast<double>(store.GetFloat(key))}};
        break;
      case StoreKind::String:
        all[key] = {{"string", store.GetString(key)}};
        break;
    }
  }
  return all;
}

bool Recording::FillStore(const Json& keys, Store& store, std::string& error) {
  if (!keys.is_object()) {
    error = "the saved state is not an object";
    return false;
  }
  for (const auto& [key, value] : keys.items()) {
    // The member's name is the kind. {"float": 2} passes, as any JSON number will do there, but
    // {"int": 2.0} is refused: an int must be written without a fraction.
    if (value.is_object() && value.size() == 1) {
      if (value.contains("int") && value["int"].is_number_integer()) {
        store.SetInt(key, value["int"].get<std::int32_t>());
        continue;
      }
      if (value.contains("float") && value["float"].is_number()) {
        store.SetFloat(key, static_cast<float>(value["float"].get<double>()));
        continue;
      }
      if (value.contains("string") && value["string"].is_string()) {
        store.SetString(key, value["string"].get<std::string>());
        continue;
      }
    }
    error = "saved key " + key + " is not {\"int\"|\"float\"|\"string\": VALUE}";
    return false;
  }
  // Reached once every key was accepted; a bad key returns earlier, with the keys ahead of it set
  // but not committed here.
  store.Commit();
  return true;
}

Json Recording::RecordsJson(const HostRecords& records) {
  Json all = Json::object();
  for (const char* name : kRecordNames)
    if (auto text = records.GetRecord(name)) all[name] = *text;
  return all;
}

bool Recording::FillRecords(const Json& records, HostRecords& into, std::string& error) {
  if (!records.is_object()) {
    error = "the host records are not an object";
    return false;
  }
  for (const auto& [name, text] : records.items()) {
    if (!text.is_string()) {
      error = "host record " + name + " is not a text";
      return false;
    }
    into.SetRecord(name, text.get<std::string>());
  }
  return true;
}

Json Recording::TouchesJson(const std::vector<Touch>& touches) {
  Json all = Json::array();
  for (const Touch& t : touches) {
    const char* phase = "began";
    for (const auto& [name, p] : kPhases)
      if (p == t.phase) phase = name;
    all.push_back({{"phase", phase},
                   {"x", t.position.x},
                   {"y", t.position.y},
                   {"dx", t.deltaPosition.x},
                   {"dy", t.deltaPosition.y}});
  }
  return all;
}

// One bad touch rejects the whole list, while an empty array gives an empty list, so a caller must
// tell nullopt from empty.
std::optional<std::vector<Touch>> Recording::TouchesFrom(const Json& touches) {
  if (!touches.is_array()) return std::nullopt;
  std::vector<Touch> out;
  for (const Json& t : touches) {
    if (!t.is_object() || !t.contains("phase") || !t["phase"].is_string()) return std::nullopt;
    Touch touch;
    bool known = false;
    for (const auto& [name, p] : kPhases)
      if (t["phase"] == name) touch.phase = p, known = true;
    if (!known) return std::nullopt;
    float* values[] = {&touch.position.x, &touch.position.y, &touch.deltaPosition.x,
                       &touch.deltaPosition.y};
    const char* names[] = {"x", "y", "dx", "dy"};
    for (int i = 0; i < 4; ++i) {
      if (!t.contains(names[i]) || !t[names[i]].is_number()) return std::nullopt;
      *values[i] = t[names[i]].get<float>();
    }
    out.push_back(touch);
  }
  return out;
}

}  // namespace dulcora
