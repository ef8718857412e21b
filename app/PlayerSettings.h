#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Culture.h"

namespace dulcora {

class HostRecords;

// The player's own choices about how the game is presented: music and sound
// effects, number
// notation, motion, vibration, reminders and hints. They are the host's, not
// the game's: kept in the save's host record "settings" as JSON, never in the
// game's keys, and changing one changes no rule of play.
struct PlayerSettings {
  static constexpr const char* kRecord = "settings";

  bool musicMuted = false;
  double musicVolume = 1.0;  // 0 to 1
  bool effectsMuted = false;
  double effectsVolume = 1.0;  // 0 to 1
  MoneyNotation notation = MoneyNotation::Letters;
  bool reduceMotion = false;
  bool vibration = true;
  bool reminders = true;
  bool hints = true;  // after the tutorial, what to buy when income stalls

  // The settings kept in the record; a missing or unreadable record (or one
  // of its values) gives the defaults, so a bad record never stops the game.
  static PlayerSettings Load(const HostRecords& records);
  void Save(HostRecords& records) const;

  // Takes the named values of `changes` (an object of the keys ToJson
  // writes). On an unknown key or a value of the wrong kind or range nothing
  // changes and `error` says what was wrong.
  bool Apply(const nlohmann::json& changes, std::string& error);
  nlohmann::json ToJson() const;

  static std::string_view NotationName(MoneyNotation notation);
  static std::optional<MoneyNotation> NotationNamed(std::string_view name);
};

}  // namespace dulcora
