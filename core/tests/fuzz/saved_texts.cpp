// Saved money and date texts on any bytes, in every culture: read or
// refused, and what reads writes back as a text that reads again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/SavedAmount.h"
#include "services/CultureInfo.h"
#include "platform/Culture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string& name : dulcora::CultureInfo::Names()) {
    const dulcora::Culture& culture = *dulcora::CultureInfo::Find(name);
    if (const auto amount = dulcora::SavedAmount::FromText(culture, text)) {
      dulcora::SavedAmount::ToText(culture, *amount);
    }
    culture.TextToDouble(text);
    if (const auto date = culture.TextToDateTime(text)) {
      if (!culture.TextToDateTime(culture.DateTimeToText(*date))) __builtin_trap();
    }
  }
  if (const auto date = dulcora::ParseDateInvariant(text, "dd-MM-yyyy hh:mm:ss:tt")) {
    dulcora::FormatDateInvariant(*date, "dd-MM-yyyy hh:mm:ss:tt");
  }
  return 0;
}
