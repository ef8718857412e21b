#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Culture.h"

namespace dulcora {

// The number and date conventions of the cultures the game ships with. The
// texts follow the .NET runtime the game was first built on, so that money and
// dates saved by earlier versions keep reading back.
class CultureInfo final : public Culture {
 public:
  // The culture of that name ("en-US", "de-DE", "ru-RU"); nullptr for any other.
  static const CultureInfo* Find(std::string_view name);
  static std::vector<std::string> Names();

  std::string_view Name() const override { return name_; }
  char DecimalSeparator() const override { return decimal_; }
  // UTF-8; ru-RU groups with a no-break space.
  std::string_view GroupSeparator() const { return group_; }
  // "M/d/yyyy h:mm:ss tt" and the like: the date pattern, a blank, the time pattern.
  std::string DateTimePattern() const;

  std::string DoubleToText(double value) const override;
  std::optional<double> TextToDouble(std::string_view text) const override;
  std::string Fixed(double value, int decimals) const override;
  std::string HashDotHash(double value) const override;
  std::string DateTimeToText(DateTime value) const override;
  std::optional<DateTime> TextToDateTime(std::string_view text) const override;

 private:
  constexpr CultureInfo(std::string_view name, char decimal, std::string_view group,
                        std::string_view datePattern, std::string_view timePattern)
      : name_(name),
        decimal_(decimal),
        group_(group),
        datePattern_(datePattern),
        timePattern_(timePattern) {}

  std::string_view name_;
  char decimal_;
  std::string_view group_;
  std::string_view datePattern_;
  std::string_view timePattern_;
};

}  // namespace dulcora
