/*
 * Turns money and experience amounts into text for the store and back. Load looks at the kind of
 * the stored value first: a number is taken as it is, while a text goes to the strict reader
 * ReadPlain and only then to the culture's own parse. ReadPlain comes first because it gives the
 * same answer under every culture. A text neither can read is put aside and logged before the
 * caller gets an empty result.
 */
#include "core/SavedAmount.h"

#include <cctype>
#include <charconv>

#include "host/CharConv.h"
#include "platform/Culture.h"
#include "platform/Log.h"
#include "platform/Store.h"

namespace dulcora {

namespace {

// [sign] digits [separator digits] [e [sign] digits], with at least one digit
// before the exponent and '.' or ',' as the separator.
std::optional<double> ReadPlain(std::string_view text) {
  std::string canon(text);
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < canon.size() && std::isdigit(static_cast<unsigned char>(canon[i]))) ++i;
    return i - from;
  };
  if (i < canon.size() && (canon[i] == '-' || canon[i] == '+')) ++i;
  std::size_t mantissa = digits();
  if (i < canon.size() && (canon[i] == '.' || canon[i] == ',')) {
    canon[i] = '.';
    ++i;
    mantissa += digits();
  }
  // Digits on both sides of the separator count together, so ".5" and "5." pass while "." and "-"
  // fail. Past this point canon holds at least one character, which canon[0] below relies on.
  if (mantissa == 0) return std::nullopt;
  if (i < canon.size() && (canon[i] == 'e' || canon[i] == 'E')) {
    ++i;
    if (i < canon.size() && (canon[i] == '-' || canon[i] == '+')) ++i;
    if (digits() == 0) return std::nullopt;
  }
  // Leftover characters reject the text: "1,234.5" becomes "1.234" and stops at the second
  // separator, so FromText hands the untouched original to the culture's parse.
  if (i != canon.size()) return std::nullopt;
  // from_chars takes no leading '+'.
  const char* first = canon.data() + (canon[0] == '+' ? 1 : 0);
  double value = 0;
  const auto [end, ec] = FromChars(first, canon.data() + canon.size(), value);
  if (ec != std::errc() || end != canon.data() + canon.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string SavedAmount::ToText(const Culture& culture, double amount) {
  return culture.DoubleToText(amount);
}

std::optional<double> SavedAmount::FromText(const Culture& culture, std::string_view text) {
  if (auto plain = ReadPlain(text)) return plain;
  return culture.TextToDouble(text);
}

void SavedAmount::Save(Store& store, const Culture& culture, const std::string& key,
                       double amount) {
  store.SetString(key, ToText(culture, amount));
}

std::optional<double> SavedAmount::Load(Store& store, const Culture& culture, Log* log,
                                        const std::string& key, const std::string& keepKey) {
  StoreKind kind{};
  if (!store.KindOf(key, kind)) return std::nullopt;
  // A number put there by hand still says how much the player has.
  if (kind == StoreKind::Int) return static_cast<double>(store.GetInt(key));
  if (kind == StoreKind::Float) return static_cast<double>(store.GetFloat(key));
  const std::string text = store.GetString(key);
  // An empty text returns before the keep step, so it neither takes up keepKey nor gets logged.
  if (text.empty()) return std::nullopt;
  if (auto value = FromText(culture, text)) return value;
  const bool keep = !store.HasKey(keepKey);
  if (keep) store.SetString(keepKey, text);
  if (log != nullptr) {
    log->Write("unreadable " + key + " text \"" + text + "\"" +
               (keep ? " kept under " : "; an earlier one stays under ") + keepKey);
  }
  return std::nullopt;
}

}  // namespace dulcora
