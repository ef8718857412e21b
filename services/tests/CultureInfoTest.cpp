/*
 * Pins down how numbers and dates are written and read in three cultures, which CultureInfo::Find
 * hands out by name. The writing tests for numbers list the expected text once in en-US form, and
 * In() swaps the decimal point so that one table serves all cultures. Other tests write a value
 * and read it back, with seeded random values beside chosen edge cases. The tests share no state
 * that changes, so they can run in any order.
 */
#include "services/CultureInfo.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/SeededRandom.h"

namespace dulcora {
namespace {

// Dereferences the lookup without a check, so the name must be one that Find knows; otherwise it
// returns nullptr. The same holds for De() and Ru().
const CultureInfo& En() {
  return *CultureInfo::Find("en-US");
}
const CultureInfo& De() {
  return *CultureInfo::Find("de-DE");
}
const CultureInfo& Ru() {
  return *CultureInfo::Find("ru-RU");
}

std::vector<const CultureInfo*> All() {
  std::vector<const CultureInfo*> all;
  for (const std::string& name : CultureInfo::Names()) all.push_back(CultureInfo::Find(name));
  return all;
}

// Writes an en-US text ('.' as the decimal point) in the given culture.
std::string In(const CultureInfo& c, std::string text) {
  // Swaps each '.', so the text must not hold a dot with another meaning: "-1.5" turns into "-1,5"
  // for de-DE, while "1E-05" and "NaN" stay as they are.
  for (char& ch : text) {
    if (ch == '.') ch = c.DecimalSeparator();
  }
  return text;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
// A string and not a char, because U+00A0 takes two bytes in UTF-8.
const std::string kNbsp = "\u00A0";

TEST(CultureInfoFind, KnowsExactlyTheThreeCultures) {
  EXPECT_EQ(CultureInfo::Names(), (std::vector<std::string>{"en-US", "de-DE", "ru-RU"}));
  for (const std::string& name : CultureInfo::Names()) {
    const CultureInfo* c = CultureInfo::Find(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->Name(), name);
  }
  // Near misses: another region, a bare language, the empty name and a trailing blank. Lookup
  // takes the exact name, without trimming and without falling back from "de" to "de-DE".
  for (const char* other : {"en-GB", "de", "", "ru-RU "}) {
    EXPECT_EQ(CultureInfo::Find(other), nullptr) << other;
  }
  EXPECT_EQ(En().DecimalSeparator(), '.');
  EXPECT_EQ(En().GroupSeparator(), ",");
  EXPECT_EQ(De().DecimalSeparator(), ',');
  EXPECT_EQ(De().GroupSeparator(), ".");
  EXPECT_EQ(Ru().DecimalSeparator(), ',');
  EXPECT_EQ(Ru().GroupSeparator(), kNbsp);
}

TEST(CultureInfoDoubleToText, ShortestDigitsInTheRuntimeLayout) {
  struct Case {
    double value;
    const char* text;  // with '.' for the culture's separator
  };
  // The digits are the fewest that still identify the double, and the size picks the layout. 1e14
  // is written out, 1e15 becomes 1E+15. 12345678901234567.0 has 17 digits for 17 integer places
  // and stays plain, while 1.2345678901234568e17 needs 18 places and takes the exponent. On the
  // small side 0.0001 is plain and 0.00001 is 1E-05, with at least two exponent digits.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1.0, "1"},
      {-1.5, "-1.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {123456.789, "123456.789"},
      {1e14, "100000000000000"},
      {1e15, "1E+15"},
      {1.5e15, "1.5E+15"},
      // The point stays plain while it falls within the significant digits.
      {12345678901234567.0, "12345678901234568"},
      {1234567890123456.7, "1234567890123456.8"},
      {1.2345678901234568e17, "1.2345678901234568E+17"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {0.00001, "1E-05"},
      {-1.25e-7, "-1.25E-07"},
      {5e-324, "5E-324"},
      {1.7976931348623157e308, "1.7976931348623157E+308"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {kInf, "\u221E"},
      {-kInf, "-\u221E"},
  };
  for (const CultureInfo* c : All()) {
    for (const Case& k : cases) {
      EXPECT_EQ(c->DoubleToText(k.value), In(*c, k.text)) << c->Name() << " " << k.text;
    }
  }
}

TEST(CultureInfoTextToDouble, ReadsTheCultureForm) {
  struct Case {
    const CultureInfo* culture;
    std::string text;
    // nullopt marks a text that must be refused.
    std::optional<double> value;
  };
  // A group separator has to follow a digit of the integer part: ",5" fails in en-US, and
  // "1,234.5" fails in de-DE because its dot comes after the decimal comma. Values beyond the
  // range of double are not refused: 1e400 reads as infinity and 1e-400 as zero.
  const Case cases[] = {
      {&En(), "1,234.5", 1234.5},
      {&En(), " \t-12.5e2 ", -1250.0},
      {&En(), "+.5", 0.5},
      {&En(), "5.", 5.0},
      {&En(), "1,,2", 12.0},  // groups are not checked for size
      {&En(), "1E+15", 1e15},
      {&En(), "1e400", kInf},
      {&En(), "-1e400", -kInf},
      {&En(), "1e-400", 0.0},
      {&En(), "1e99999999999999999999", kInf},
      {&En(), "Infinity", kInf},
      {&En(), "-\u221E", -kInf},
      {&En(), "1,5", 15.0},
      {&De(), "1,5", 1.5},
      {&De(), "1.5", 15.0},  // '.' groups digits in German
      {&De(), "1.234.567,25", 1234567.25},
      {&De(), "1,234.5", std::nullopt},
      {&Ru(), "1" + kNbsp + "234,5", 1234.5},
      {&Ru(), "1 234,5", 1234.5},  // a plain blank stands in for the no-break space
      {&Ru(), "1.5", std::nullopt},
      // Rejects, everywhere.
      {&En(), "", std::nullopt},
      {&En(), "  ", std::nullopt},
      {&En(), ".", std::nullopt},
      {&En(), ",5", std::nullopt},
      {&En(), "1.2.3", std::nullopt},
      {&En(), "1e", std::nullopt},
      {&En(), "1e+", std::nullopt},
      {&En(), "--1", std::nullopt},
      {&En(), "0x10", std::nullopt},
      {&En(), "12abc", std::nullopt},
      {&En(), "1 2", std::nullopt},
      {&De(), ".5", std::nullopt},
  };
  for (const Case& k : cases) {
    const std::optional<double> got = k.culture->TextToDouble(k.text);
    // Stops the test on a mismatch, so below this a present result also means a present expected
    // value and both can be dereferenced.
    ASSERT_EQ(got.has_value(), k.value.has_value()) << k.culture->Name() << " '" << k.text << "'";
    if (got) {
      EXPECT_EQ(*got, *k.value) << k.culture->Name() << " '" << k.text << "'";
    }
  }
  // NaN is unequal to itself and -0.0 equals 0.0, so the comparison in the table could not check
  // these texts.
  EXPECT_TRUE(std::isnan(En().TextToDouble("NaN").value()));
  EXPECT_TRUE(std::isnan(De().TextToDouble("nan").value()));
  EXPECT_TRUE(std::signbit(En().TextToDouble("-0").value()));
}

// Every text the culture writes reads back to the very same bits.
TEST(CultureInfoTextToDouble, ReadsBackEveryDoubleTextExactly) {
  // Chosen where the layout changes or precision runs out: 1e15 and 1e-5 take an exponent, 5e-324
  // is the smallest subnormal, 2.2250738585072014e-308 the smallest normal double.
  // 9007199254740993 is 2^53 + 1, which no double holds, so the literal already stands for
  // 9007199254740992.
  std::vector<double> values = {0.0,
                                -0.0,
                                1e15,
                                1e-5,
                                0.0001,
                                5e-324,
                                2.2250738585072014e-308,
                                1.7976931348623157e308,
                                -kInf,
                                kInf,
                                1e300,
                                0.1,
                                1.0 / 3,
                                9007199254740993.0};
  SeededRandom random(20261223);
  for (int i = 0; i < 20000; ++i) {
    // Filling all 64 bits at random spreads the samples over the whole range of exponents, from
    // tiny to huge. About one in 2048 gets the all-ones exponent, which nearly always means NaN,
    // so the loop below treats NaN apart.
    const std::uint64_t bits =
        (static_cast<std::uint64_t>(random.NextU32()) << 32) | random.NextU32();
    values.push_back(std::bit_cast<double>(bits));
  }
  for (const CultureInfo* c : All()) {
    for (const double v : values) {
      const std::string text = c->DoubleToText(v);
      const std::optional<double> back = c->TextToDouble(text);
      ASSERT_TRUE(back.has_value()) << c->Name() << " " << text;
      // The text "NaN" does not carry the sign or payload bits, so the bits need not match.
      if (std::isnan(v)) {
        EXPECT_TRUE(std::isnan(*back)) << c->Name() << " " << text;
      } else {
        // Comparing bits tells -0.0 from 0.0, which a comparison of values would let pass.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(v))
            << c->Name() << " " << text;
      }
    }
  }
}

TEST(CultureInfoFixed, RoundsTheExactBinaryValueHalfAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // The stored value decides, not the decimal it was typed as: 2.675 is held as 2.67499999... and
  // gives 2.67. A carry may lengthen the integer part, as 9.96 to 10.0. 1e20 does not fit in a
  // 64-bit integer, so the digits cannot be produced by scaling into one. DoubleToText writes
  // "-0", but here a zero result loses its sign.
  const Case cases[] = {
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {3.5, 0, "4"},
      {0.4999999999999999, 0, "0"},
      {0.125, 2, "0.13"},  // an exact tie in binary
      {1.005, 2, "1.00"},  // just below the tie in binary
      {2.675, 2, "2.67"},
      {0.15, 1, "0.1"},  // 0.1499999... in binary
      {0.25, 1, "0.3"},
      {999.995, 2, "1000.00"},
      {9.96, 1, "10.0"},
      {-0.001, 2, "0.00"},  // no sign once it rounds to zero
      {-0.0, 1, "0.0"},
      {-0.006, 2, "-0.01"},
      {1234567.891, 2, "1234567.89"},  // never grouped
      {1e20, 1, "100000000000000000000.0"},
      {5e-324, 2, "0.00"},
      {7.0, 2, "7.00"},
      {std::numeric_limits<double>::quiet_NaN(), 2, "NaN"},
      {-kInf, 0, "-\u221E"},
  };
  for (const CultureInfo* c : All()) {
    for (const Case& k : cases) {
      EXPECT_EQ(c->Fixed(k.value, k.decimals), In(*c, k.text))
          << c->Name() << " " << k.text << " f" << k.decimals;
    }
  }
}

TEST(CultureInfoHashDotHash, OneOptionalDecimalWithoutLeadingZero) {
  struct Case {
    double value;
    const char* text;
  };
  // Ties are judged on the value as it reads in decimal: 0.15 gives ".2", where Fixed gives "0.1".
  // A zero on either side of the point is left out, so whatever rounds to zero leaves an empty
  // text: 0.04 gives "", 0.05 gives ".1".
  const Case cases[] = {
      {15.0, "15"},
      {2.5, "2.5"},
      {0.5, ".5"},
      {2.0, "2"},
      {1500.0 / 1000, "1.5"},
      {2.34e9 / 1e9, "2.3"},
      {999.94, "999.9"},
      {999.95, "1000"},
      {999.97, "1000"},
      {999960.0 / 1000, "1000"},
      {1234.5 / 1000, "1.2"},
      {1250.0 / 1000, "1.3"},  // halves away from zero
      {1450.0 / 1000, "1.5"},  // reads as a tie, so it rounds up too
      {0.15, ".2"},
      {0.05, ".1"},
      {9.96, "10"},
      {5000.0, "5000"},
      {1e20, "100000000000000000000"},
      {0.0, ""},
      {0.04, ""},
      {-0.04, ""},
      {-1.5, "-1.5"},
      {-1500.0, "-1500"},
      {-0.25, "-.3"},
  };
  for (const CultureInfo* c : All()) {
    for (const Case& k : cases) {
      EXPECT_EQ(c->HashDotHash(k.value), In(*c, k.text)) << c->Name() << " " << k.value;
    }
  }
}

TEST(CultureInfoDateTime, WritesTheCulturePattern) {
  struct Case {
    DateTime value;
    const char* en;
    const char* de;
    const char* ru;
  };
  // Midnight tells the patterns apart: en-US turns hour 0 into 12 AM, de-DE pads it to 00, ru-RU
  // writes a bare 0. Fractions of a second are cut, not rounded, so 23:59:59.999999 does not spill
  // over into the next day.
  const Case cases[] = {
      {DateTime::FromCivil(2026, 12, 23, 6, 10, 39), "12/23/2026 6:10:39 AM", "23.12.2026 06:10:39",
       "23.12.2026 6:10:39"},
      {DateTime::FromCivil(2024, 3, 7, 0, 5, 9), "3/7/2024 12:05:09 AM", "07.03.2024 00:05:09",
       "07.03.2024 0:05:09"},
      {DateTime::FromCivil(2024, 2, 29, 12, 0, 0), "2/29/2024 12:00:00 PM", "29.02.2024 12:00:00",
       "29.02.2024 12:00:00"},
      {DateTime::FromCivil(1999, 10, 1, 23, 59, 59, 999999), "10/1/1999 11:59:59 PM",
       "01.10.1999 23:59:59", "01.10.1999 23:59:59"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(En().DateTimeToText(k.value), k.en);
    EXPECT_EQ(De().DateTimeToText(k.value), k.de);
    EXPECT_EQ(Ru().DateTimeToText(k.value), k.ru);
  }
}

TEST(CultureInfoDateTime, ReadsBackToTheSecond) {
  SeededRandom random(7);
  const std::int64_t from = DateTime::FromCivil(1900, 1, 1).micros;
  const std::int64_t to = DateTime::FromCivil(2200, 1, 1).micros;
  for (const CultureInfo* c : All()) {
    for (int i = 0; i < 2000; ++i) {
      // The shift spreads the draw over 2^54 microseconds, about 571 years; the remainder then
      // folds it into the 300 years from 1900 up to 2200.
      const std::int64_t step = static_cast<std::int64_t>(random.NextU32()) << 22;
      const DateTime t{from + step % (to - from)};
      const std::string text = c->DateTimeToText(t);
      const std::optional<DateTime> back = c->TextToDateTime(text);
      ASSERT_TRUE(back.has_value()) << c->Name() << " " << text;
      // The text has no fraction, so the expected value is t cut to its second. Going through the
      // civil fields cuts toward the earlier second also before 1970, where micros is negative and
      // integer division would move to the later one.
      const DateTime::Civil whole = t.ToCivil();
      EXPECT_EQ(*back, DateTime::FromCivil(whole.year, whole.month, whole.day, whole.hour,
                                           whole.minute, whole.second))
          << c->Name() << " " << text;
    }
  }
}

TEST(CultureInfoDateTime, ReadsDateOnlyTextsAndRejectsOthers) {
  // A text without a time means midnight, as does FromCivil without an hour.
  const DateTime day = DateTime::FromCivil(2024, 3, 7);
  EXPECT_EQ(En().TextToDateTime("3/7/2024"), day);
  EXPECT_EQ(En().TextToDateTime("03/07/2024"), day);
  EXPECT_EQ(De().TextToDateTime("07.03.2024"), day);
  EXPECT_EQ(Ru().TextToDateTime(" 07.03.2024 "), day);
  // Newer runtimes put a narrow no-break space before the designator.
  EXPECT_EQ(En().TextToDateTime("3/7/2024 9:05:09\u202FPM"),
            DateTime::FromCivil(2024, 3, 7, 21, 5, 9));
  EXPECT_EQ(En().TextToDateTime("3/7/2024 9:05:09 pm"), DateTime::FromCivil(2024, 3, 7, 21, 5, 9));

  struct Reject {
    const CultureInfo* culture;
    const char* text;
  };
  // Fields out of range need an explicit refusal, because FromCivil would carry them over and make
  // March 1 of 2/30/2024. In en-US the hour runs from 1 to 12 and needs its designator, so 13 PM,
  // 0 AM and a bare 9:05:09 fail; de-DE refuses a designator.
  const Reject rejects[] = {
      {&En(), ""},
      {&En(), "7.03.2024"},
      {&En(), "13/1/2024"},
      {&En(), "2/29/2023"},
      {&En(), "2/30/2024 1:00:00 AM"},
      {&En(), "3/7/2024 13:05:09 PM"},
      {&En(), "3/7/2024 0:05:09 AM"},
      {&En(), "3/7/2024 9:05:09"},
      {&En(), "3/7/2024 9:05:60 AM"},
      {&En(), "3/7/2024 9:05 AM"},
      {&En(), "3/7/24"},
      {&En(), "3/7/2024 9:05:09 AM x"},
      {&De(), "3/7/2024"},
      {&De(), "07.03.2024 24:00:00"},
      {&De(), "32.01.2024"},
      {&De(), "07.03.2024 10:00:00 AM"},
      {&Ru(), "07-03-2024"},
      {&Ru(), "07.03.2024T10:00:00"},
  };
  for (const Reject& r : rejects) {
    EXPECT_EQ(r.culture->TextToDateTime(r.text), std::nullopt)
        << r.culture->Name() << " '" << r.text << "'";
  }
}

}  // namespace
}  // namespace dulcora
