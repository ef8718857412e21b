#include "core/FormatMoneys.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/CultureInfo.h"

namespace dulcora {
namespace {

TEST(FormatMoneys, ShortTextsInEnglishAndGerman) {
  struct Case {
    double amount;
    std::string en;
    std::string de;
  };
  const std::vector<Case> cases = {
      {15, "15", "15"},
      {2.5, "2.5", "2,5"},
      {0.5, ".5", ",5"},  // no leading zero
      {1500, "1.5K", "1,5K"},
      {1e6, "1M", "1M"},
      {2.34e9, "2.3B", "2,3B"},
      {1e12, "1T", "1T"},
      {1e15, "1aa", "1aa"},
      {1e18, "1ab", "1ab"},
      {2.5e45, "2.5ak", "2,5ak"},
      {1e48, "1al", "1al"},
      // The suffix is chosen before rounding.
      {999.97, "1000", "1000"},
      {999.96e3, "1000K", "1000K"},
      {999.94, "999.9", "999,9"},
      {999.95, "1000", "1000"},
      {1000, "1K", "1K"},
      {1.2345e3, "1.2K", "1,2K"},
      {1250, "1.3K", "1,3K"},  // halves away from zero
      // Past the last suffix the number grows.
      {1e51, "1000al", "1000al"},
      {5e51, "5000al", "5000al"},
      // Nothing to show.
      {0, "", ""},
      {0.04, "", ""},
      {-0.04, "", ""},
      // Negative amounts are never shortened.
      {-1500, "-1500", "-1500"},
      {-2.25, "-2.3", "-2,3"},
  };
  const Culture& en = *CultureInfo::Find("en-US");
  const Culture& de = *CultureInfo::Find("de-DE");
  for (const Case& c : cases) {
    EXPECT_EQ(FormatMoneys::FormatMoney(c.amount, en), c.en) << c.amount;
    EXPECT_EQ(FormatMoneys::FormatMoney(c.amount, de), c.de) << c.amount;
  }
}

}  // namespace
}  // namespace dulcora
