#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace dulcora {

class Culture;
class Log;
class Store;

// Money and experience amounts saved as text. They are written in the
// device's culture, and read back whatever culture wrote them: the game's own
// texts never carry group separators, so a single '.' or ',' can only be the
// decimal separator, and "1234,5" from a German run is 1234.5 in an English
// one (where the culture's own parse could read 12345).
class SavedAmount {
 public:
  static std::string ToText(const Culture& culture, double amount);
  // Empty when the text is no amount in any of those forms.
  static std::optional<double> FromText(const Culture& culture, std::string_view text);

  static void Save(Store& store, const Culture& culture, const std::string& key, double amount);
  // The amount under key. Empty when the key is absent or holds an empty
  // text; also empty when the text cannot be read, and then the text is first
  // copied to keepKey (unless that already keeps one), so that saving over
  // key later never loses the player's value for good.
  static std::optional<double> Load(Store& store, const Culture& culture, Log* log,
                                    const std::string& key, const std::string& keepKey);
};

}  // namespace dulcora
