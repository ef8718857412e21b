#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace dulcora {

class Culture;
class Log;
class Store;

// Local dates and times saved as text ("LastWatchDate", "OfflineTime"). They
// are written in the device culture's default form, and read back whatever
// culture wrote them: first the current one, then the other cultures the game
// ships with and the invariant "MM/dd/yyyy HH:mm:ss". The shipped forms do not
// overlap (M/d/yyyy with AM/PM against dd.MM.yyyy), so a text reads to the
// moment it was written under either. A change of the device's language
// therefore neither loses the offline earnings nor lifts an ad cooldown.
class SavedDate {
 public:
  static void Save(Store& store, const Culture& culture, const std::string& key, DateTime value);
  static std::optional<DateTime> FromText(const Culture& culture, std::string_view text);
  // Empty when the key is absent; also when its text reads in no form, and
  // then a log line names it and the caller acts as if it were absent.
  static std::optional<DateTime> Load(const Store& store, const Culture& culture, Log* log,
                                      const std::string& key);
};

}  // namespace dulcora
