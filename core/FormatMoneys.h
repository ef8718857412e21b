#pragma once
#include <array>
#include <string>
#include <string_view>

namespace dulcora {

class Culture;

// The short money text of labels and buttons: 1.5K, 12M, 3.2aa.
class FormatMoneys {
 public:
  // Suffix n stands for a factor of 1000^n; "al" is the last, 10^48.
  static constexpr std::array<std::string_view, 17> names = {"",   "K",  "M",  "B",  "T",  "aa",
                                                             "ab", "ac", "ad", "ae", "af", "ag",
                                                             "ah", "ai", "aj", "ak", "al"};

  // The suffix is chosen before rounding (999.96K shows as 1000K), the number
  // has at most one decimal in the culture's separator, no leading zero, and
  // an amount that rounds to 0 gives the empty text. Negative amounts are
  // never shortened.
  static std::string FormatMoney(double amount, const Culture& culture);
};

}  // namespace dulcora
