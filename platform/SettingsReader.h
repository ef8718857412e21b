#pragma once
#include <string>
#include <string_view>

namespace dulcora {

// The run's settings as the game reads them: typed values under dotted keys
// ("timeserver.url"). An unknown key throws std::out_of_range and a key of
// another type throws std::logic_error: both are programming errors.
// GetDouble also reads integer settings.
class SettingsReader {
 public:
  virtual ~SettingsReader() = default;
  virtual int GetInt(std::string_view key) const = 0;
  virtual double GetDouble(std::string_view key) const = 0;
  virtual std::string GetString(std::string_view key) const = 0;
  virtual bool GetBool(std::string_view key) const = 0;
};

}  // namespace dulcora
