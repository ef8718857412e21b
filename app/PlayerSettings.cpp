/*
 * Checks, applies and stores the player's presentation settings as JSON. Apply() is the one way in
 * for values from outside: pages' changes and saved records alike pass its checks. Load() feeds it
 * the record's values one by one, and Save() writes what ToJson() gives, so the keys in ToJson()
 * and Apply() must stay the same.
 */
#include "app/PlayerSettings.h"

#include "host/HostRecords.h"

namespace dulcora {
namespace {

using Json = nlohmann::json;

// Indexed by the MoneyNotation value in both directions, so the order must follow the enum's; the
// names are also what saves hold.
constexpr std::string_view kNotations[] = {"letters", "scientific", "engineering"};

// Only a JSON boolean passes; 0, 1 or "true" is refused and `into` keeps its value.
bool Flag(const Json& value, bool& into, std::string_view key, std::string& error) {
  if (!value.is_boolean()) {
    error = "\"" + std::string(key) + "\" must be true or false";
    return false;
  }
  into = value.get<bool>();
  return true;
}

// The type is tested first because get<double>() throws on a value such as a string. Both 0 and 1
// are accepted.
bool Volume(const Json& value, double& into, std::string_view key, std::string& error) {
  if (!value.is_number() || value.get<double>() < 0 || value.get<double>() > 1) {
    error = "\"" + std::string(key) + "\" must be a number from 0 to 1";
    return false;
  }
  into = value.get<double>();
  return true;
}

}  // namespace

std::string_view PlayerSettings::NotationName(MoneyNotation notation) {
  return kNotations[static_cast<int>(notation)];
}

std::optional<MoneyNotation> PlayerSettings::NotationNamed(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kNotations); ++i)
    if (kNotations[i] == name) return static_cast<MoneyNotation>(i);
  return std::nullopt;
}

bool PlayerSettings::Apply(const Json& changes, std::string& error) {
  if (!changes.is_object()) {
    error = "the settings must be a JSON object";
    return false;
  }
  // Changes gather in a copy that replaces *this only at the end: {"musicMuted": true, "hints": 3}
  // fails at one key and leaves both settings as they were.
  PlayerSettings next = *this;
  for (const auto& [key, value] : changes.items()) {
    bool ok = true;
    if (key == "musicMuted") {
      ok = Flag(value, next.musicMuted, key, error);
    } else if (key == "musicVolume") {
      ok = Volume(value, next.musicVolume, key, error);
    } else if (key == "effectsMuted") {
      ok = Flag(value, next.effectsMuted, key, error);
    } else if (key == "effectsVolume") {
      ok = Volume(value, next.effectsVolume, key, error);
    } else if (key == "notation") {
      // A value that is not a string is treated like an unknown name, without calling
      // get<std::string>(), which would throw.
      const auto n = value.is_string() ? NotationNamed(value.get<std::string>()) : std::nullopt;
      ok = n.has_value();
      if (ok) next.notation = *n;
      else error = "\"notation\" must be letters, scientific or engineering";
    } else if (key == "reduceMotion") {
      ok = Flag(value, next.reduceMotion, key, error);
    } else if (key == "vibration") {
      ok = Flag(value, next.vibration, key, error);
    } else if (key == "reminders") {
      ok = Flag(value, next.reminders, key, error);
    } else if (key == "hints") {
      ok = Flag(value, next.hints, key, error);
    } else {
      error = "there is no setting \"" + key + "\"";
      ok = false;
    }
    if (!ok) return false;
  }
  *this = next;
  return true;
}

Json PlayerSettings::ToJson() const {
  return {{"musicMuted", musicMuted},     {"musicVolume", musicVolume},
          {"effectsMuted", effectsMuted}, {"effectsVolume", effectsVolume},
          {"notation", NotationName(notation)}, {"reduceMotion", reduceMotion},
          {"vibration", vibration},         {"reminders", reminders},
          {"hints", hints}};
}

PlayerSettings PlayerSettings::Load(const HostRecords& records) {
  PlayerSettings settings;
  const auto text = records.GetRecord(kRecord);
  if (!text) return settings;
  // With exceptions off, broken text parses to a discarded value, which is not an object, so the
  // test below covers it too.
  const Json saved = Json::parse(*text, nullptr, false);
  if (!saved.is_object()) return settings;
  // Each value on its own: one that no longer reads keeps its default.
  for (const auto& [key, value] : saved.items()) {
    std::string ignored;
    settings.Apply(Json{{key, value}}, ignored);
  }
  return settings;
}

void PlayerSettings::Save(HostRecords& records) const {
  records.SetRecord(kRecord, ToJson().dump());
}

}  // namespace dulcora
