/*
 * Writes a date in one culture's text form and reads it back by trying one form after another
 * until one fits.
 */
#include "progression/SavedDate.h"

#include "platform/Culture.h"
#include "platform/Log.h"
#include "platform/Store.h"

namespace dulcora {

namespace {

constexpr std::string_view kInvariantPattern = "MM/dd/yyyy HH:mm:ss";

}  // namespace

void SavedDate::Save(Store& store, const Culture& culture, const std::string& key, DateTime value) {
  store.SetString(key, culture.DateTimeToText(value));
}

// The given culture goes first, so an unchanged language needs no search; otherwise the first form
// that can read the text decides the result.
std::optional<DateTime> SavedDate::FromText(const Culture& culture, std::string_view text) {
  if (auto own = culture.TextToDateTime(text)) return own;
  for (const std::string& name : CultureNames()) {
    if (name == culture.Name()) continue;
    if (const Culture* other = FindCulture(name))
      if (auto read = other->TextToDateTime(text)) return read;
  }
  return ParseDateInvariant(text, kInvariantPattern);
}

std::optional<DateTime> SavedDate::Load(const Store& store, const Culture& culture, Log* log,
                                        const std::string& key) {
  // Tested apart from the reading, so that an absent key returns quietly and only text that no
  // form can read is logged.
  if (!store.HasKey(key)) return std::nullopt;
  const std::string text = store.GetString(key);
  if (auto read = FromText(culture, text)) return read;
  if (log != nullptr) log->Write("unreadable " + key + " text \"" + text + "\"");
  return std::nullopt;
}

}  // namespace dulcora
