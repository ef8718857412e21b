/*
 * Builds the settings from a fixed table of known keys. Load starts with the table's defaults,
 * then applies the config file and last the key=value overrides, so a later source wins. Values
 * from both sources pass through FindKey and Fit, which refuse unknown keys, wrong types and
 * numbers out of range; the first refusal ends Load without settings. The getters throw on an
 * unknown key or a type that does not match, and Dump lists the values with secrets masked.
 */
#include "services/Settings.h"

#include "services/JsonFile.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#ifndef DULCORA_SOURCE_DIR
// Without a definition from the build, the default config path depends on the working directory.
#define DULCORA_SOURCE_DIR "."
#endif

namespace dulcora {
namespace {

using nlohmann::json;

enum class Range { kAny, kPositive, kNonNegative, kFraction, kPort };

struct KnownKey {
  std::string_view key;
  json fallback;  // also fixes the type: string, integer, number or boolean
  // Dump shows a non-empty value of such a key as "***".
  bool secret = false;
  // Applies to numbers only; Fit returns before the range check for other types.
  Range range = Range::kAny;
};

// Secrets default to empty: their real values come from the config file.
const std::vector<KnownKey>& Keys() {
  // The form of each literal matters: 10.0 lets http.timeoutSeconds take fractions, while 60
  // limits time.frameRate to integers.
  static const std::vector<KnownKey> keys = {
      {"culture", "en-US"},
      {"random.seed", 1},
      {"time.frameRate", 60, false, Range::kPositive},
      {"time.physicsRate", 50, false, Range::kPositive},
      {"server.host", "127.0.0.1"},
      {"server.port", 8080, false, Range::kPort},
      {"server.token", "", true},
      {"timeserver.url", "http://127.0.0.1:8080/Date.php"},
      {"http.timeoutSeconds", 10.0, false, Range::kPositive},
      {"ads.sdkKey", "", true},
      {"ads.rewardedAdUnitId", ""},
      {"ads.storePageUrl", ""},
      {"ads.loadLatencySeconds", 1.0, false, Range::kNonNegative},
      {"ads.fillRate", 1.0, false, Range::kFraction},
      {"ads.displayFailureRate", 0.0, false, Range::kFraction},
      {"iap.initLatencySeconds", 0.5, false, Range::kNonNegative},
      {"iap.failNext", ""},
      {"attribution.appToken", "", true},
      {"save.path", ""},
  };
  return keys;
}

const KnownKey* FindKey(std::string_view key) {
  for (const KnownKey& known : Keys()) {
    if (known.key == key) return &known;
  }
  return nullptr;
}

bool IsInteger(const json& value) {
  return value.is_number_integer() || value.is_number_unsigned();
}

// Checks `value` against the key's type and range; returns why it does not
// fit, or nullopt. An accepted value is normalised (integer to double).
std::optional<std::string> Fit(const KnownKey& known, json& value) {
  const std::string name = "setting '" + std::string(known.key) + "'";
  const json& fallback = known.fallback;
  if (fallback.is_string() && !value.is_string()) {
    return name + " must be a string, not " + value.type_name();
  }
  if (fallback.is_boolean() && !value.is_boolean()) {
    return name + " must be true or false, not " + value.type_name();
  }
  if (IsInteger(fallback)) {
    // Even 60.0 is refused, as the parser makes it a floating-point value.
    if (!IsInteger(value)) {
      return name + " must be an integer, not " +
             (value.is_number() ? std::string("a fraction") : value.type_name());
    }
    // The parser stores non-negative integers as unsigned, so each signedness is compared in its
    // own 64-bit type. With a 32-bit int, 3000000000 is refused here instead of being mangled by
    // get<int> below.
    const bool fits = value.is_number_unsigned()
                          ? value.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                          : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                value.get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) return name + " is out of the integer range";
    value = value.get<int>();
  }
  if (fallback.is_number_float()) {
    if (!value.is_number()) return name + " must be a number, not " + value.type_name();
    // An integer is welcome here: 5 is stored as 5.0, so the value keeps the type of its default.
    value = value.get<double>();
  }
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  switch (known.range) {
    case Range::kAny:
      break;
    case Range::kPositive:
      if (!(number > 0)) return name + " must be greater than 0";
      break;
    case Range::kNonNegative:
      if (!(number >= 0)) return name + " must not be negative";
      break;
    case Range::kFraction:
      if (!(number >= 0 && number <= 1)) return name + " must be between 0 and 1";
      break;
    case Range::kPort:
      if (!(number >= 1 && number <= 65535)) return name + " must be a port from 1 to 65535";
      break;
  }
  return std::nullopt;
}

// Turns {"a": {"b": 1}} into {"a.b": 1}, so the file may be nested or flat.
void Flatten(const json& object, const std::string& prefix,
             std::vector<std::pair<std::string, json>>& out) {
  for (const auto& [key, value] : object.items()) {
    std::string dotted = prefix.empty() ? key : prefix + "." + key;
    // An empty object is kept as a value, so {"save": {}} is reported as the unknown setting
    // 'save' instead of vanishing.
    if (value.is_object() && !value.empty()) {
      Flatten(value, dotted, out);
    } else {
      out.emplace_back(std::move(dotted), value);
    }
  }
}


}  // namespace

Settings Settings::Defaults() {
  Settings settings;
  // Each key of the table gets a value here, so the getters find it even if neither file nor
  // overrides mention it.
  for (const KnownKey& known : Keys()) settings.values_.emplace(known.key, known.fallback);
  return settings;
}

std::string Settings::DefaultConfigPath() {
  return DULCORA_SOURCE_DIR "/config/dulcora.json";
}

std::optional<Settings> Settings::Load(const std::string& configPath,
                                       const std::vector<std::string>& overrides,
                                       std::string& error) {
  Settings settings = Defaults();
  const auto apply = [&settings](const std::string& key, json value) -> std::optional<std::string> {
    const KnownKey* const known = FindKey(key);
    if (known == nullptr) return "unknown setting '" + key + "'";
    // Fit may change the value in place, so what is stored below is the normalised form.
    if (auto problem = Fit(*known, value)) return problem;
    settings.values_[key] = std::move(value);
    return std::nullopt;
  };

  const std::string path = configPath.empty() ? DefaultConfigPath() : configPath;
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  // Only a path other than the default one must exist; without the default file, the built-in
  // values stand.
  if (!exists && path != DefaultConfigPath()) {
    error = path + ": config file does not exist";
    return std::nullopt;
  }
  if (exists) {
    const std::optional<json> file = JsonFile::Read(path, error);
    if (!file) return std::nullopt;
    if (!file->is_object()) {
      error = path + ": must hold a JSON object of settings, not " + file->type_name();
      return std::nullopt;
    }
    std::vector<std::pair<std::string, json>> entries;
    Flatten(*file, "", entries);
    for (auto& [key, value] : entries) {
      if (auto problem = apply(key, std::move(value))) {
        error = path + ": " + *problem;
        return std::nullopt;
      }
    }
  }

  for (const std::string& item : overrides) {
    // The first equals sign splits the item, so the value may contain more of them, as a URL with
    // a query does. An empty key is refused.
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos || equals == 0) {
      error = "override '" + item + "': expected key=value";
      return std::nullopt;
    }
    const std::string key = item.substr(0, equals);
    const std::string text = item.substr(equals + 1);
    // Reading the text as JSON turns 30 into a number and true into a boolean. Text that is not
    // JSON, such as de-DE or nothing at all, becomes a plain string below, which apply refuses for
    // a key of another type.
    json value = json::parse(text, nullptr, /*allow_exceptions=*/false);
    const KnownKey* const known = FindKey(key);
    // "ads.rewardedAdUnitId=1234" means the text, not the number.
    if (value.is_discarded() ||
        (known != nullptr && known->fallback.is_string() && !value.is_string())) {
      value = text;
    }
    if (auto problem = apply(key, std::move(value))) {
      error = "override '" + item + "': " + *problem;
      return std::nullopt;
    }
  }
  return settings;
}

const nlohmann::json& Settings::Value(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) throw std::out_of_range("unknown setting '" + std::string(key) + "'");
  return found->second;
}

int Settings::GetInt(std::string_view key) const {
  const json& value = Value(key);
  if (!IsInteger(value))
    throw std::logic_error("setting '" + std::string(key) + "' is not an integer");
  // Load has already refused integers that do not fit an int.
  return value.get<int>();
}

double Settings::GetDouble(std::string_view key) const {
  const json& value = Value(key);
  // Integer settings pass too: time.frameRate at its default reads as 60.0. GetInt is stricter and
  // refuses a fraction.
  if (!value.is_number())
    throw std::logic_error("setting '" + std::string(key) + "' is not a number");
  return value.get<double>();
}

std::string Settings::GetString(std::string_view key) const {
  const json& value = Value(key);
  if (!value.is_string())
    throw std::logic_error("setting '" + std::string(key) + "' is not a string");
  return value.get<std::string>();
}

bool Settings::GetBool(std::string_view key) const {
  const json& value = Value(key);
  if (!value.is_boolean())
    throw std::logic_error("setting '" + std::string(key) + "' is not a boolean");
  return value.get<bool>();
}

json Settings::Dump() const {
  json out = json::object();
  for (const auto& [key, value] : values_) {
    const KnownKey* const known = FindKey(key);
    // An empty secret stays visible as empty, so the dump tells an unset one from one that is set.
    const bool masked = known != nullptr && known->secret &&
                        !(value.is_string() && value.get_ref<const std::string&>().empty());
    out[key] = masked ? json("***") : value;
  }
  return out;
}

}  // namespace dulcora
