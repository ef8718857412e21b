#pragma once
#include <string>

#include "host/Field.h"
#include "platform/Clock.h"

namespace dulcora {

// A date-time field reads and writes as ISO 8601 local text
// ("2026-12-23T10:00:00"), as the driver's clock commands do.
template <>
struct FieldTraits<DateTime> {
  static Json Get(const DateTime& v, const FieldIo&) { return DateTime::FormatIso(v); }
  static std::string Set(DateTime& v, const Json& j, const FieldIo&) {
    if (!j.is_string()) return TypeMismatch("date-time text", j);
    const auto read = DateTime::ParseIso(j.get<std::string>());
    if (!read) return "expected an ISO 8601 date-time, got " + DescribeJson(j);
    v = *read;
    return {};
  }
  static void Remap(DateTime&, const RefRemap&) {}
};

}  // namespace dulcora
