#pragma once
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SettingsReader.h"

namespace dulcora {

// The game's settings: a flat map of dotted keys ("server.port") to JSON
// values. Built-in defaults are overlaid by the JSON config file, then by
// command-line overrides. Only known keys exist, each with the JSON type of
// its default, so a typo or a wrong type is caught at load time.
class Settings final : public SettingsReader {
 public:
  // configPath empty means DefaultConfigPath(). A missing file at the default
  // path just leaves the defaults; a missing file anywhere else is an error.
  // The file holds one JSON object, either flat ({"server.port": 8080}) or
  // nested ({"server": {"port": 8080}}). Each override is "key=value"; the
  // value is read as JSON when it parses, else taken as a string (for a
  // string setting the text is always taken as is, unless it is a quoted
  // JSON string). On failure returns nullopt and explains why in `error`.
  static std::optional<Settings> Load(const std::string& configPath,
                                      const std::vector<std::string>& overrides,
                                      std::string& error);

  // The built-in defaults alone.
  static Settings Defaults();

  // The committed config file of the source tree.
  static std::string DefaultConfigPath();

  int GetInt(std::string_view key) const override;
  double GetDouble(std::string_view key) const override;
  std::string GetString(std::string_view key) const override;
  bool GetBool(std::string_view key) const override;

  // Every setting, secret values masked as "***", for printing.
  nlohmann::json Dump() const;

 private:
  Settings() = default;
  const nlohmann::json& Value(std::string_view key) const;

  std::map<std::string, nlohmann::json, std::less<>> values_;
};

}  // namespace dulcora
