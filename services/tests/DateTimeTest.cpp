/*
 * Checks the calendar arithmetic of DateTime, its pattern and ISO texts, and the two clocks that
 * supply it. A DateTime is a count of microseconds from 1970 without a time zone, while
 * DayNumber() counts days from 1 January of year 1. FromCivil() and ToCivil() convert between that
 * count and the calendar fields. The text tests build their expected values with FromCivil(), so
 * when several tests fail, the calendar tests are the ones to look at first.
 */
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Culture.h"
#include "services/ManualClock.h"
#include "services/SeededRandom.h"
#include "services/SystemClock.h"

namespace dulcora {
namespace {

constexpr std::int64_t kSecond = 1000000;
constexpr std::int64_t kDay = 86400 * kSecond;
// Case tells the fields apart: MM is the month and mm the minute. hh is the hour from 01 to 12,
// which needs tt for AM or PM.
constexpr const char* kServerPattern = "dd-MM-yyyy hh:mm:ss:tt";

// Worked out apart from DateTime, so that the walk below has its own yardstick: 1900 is not a leap
// year, 2000 is.
bool Leap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12, as it indexes the table unchecked.
int MonthLength(int y, int m) {
  const int lengths[] = {31, Leap(y) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return lengths[m - 1];
}

// Walks every calendar day of four centuries on either side of 1970 (so
// through 1700, 1800, 1900 without a leap day and 1600, 2000 with one): each
// day is one more than the day before and comes back as the same date.
TEST(DateTimeCivil, EveryDayRoundTripsAndFollowsTheDayBefore) {
  std::int64_t expected = DateTime::FromCivil(1600, 1, 1).DayNumber();
  for (int y = 1600; y <= 2400; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= MonthLength(y, m); ++d) {
        // The time of day is not zero, to show that it neither moves the day number nor gets lost
        // on the way back.
        const DateTime t = DateTime::FromCivil(y, m, d, 13, 14, 15, 16);
        // ASSERT stops at the first wrong day; one slip could otherwise repeat over the rest of
        // nearly 300,000 days.
        ASSERT_EQ(t.DayNumber(), expected) << y << "-" << m << "-" << d;
        const DateTime::Civil c = t.ToCivil();
        ASSERT_TRUE(c.year == y && c.month == m && c.day == d && c.hour == 13 && c.minute == 14 &&
                    c.second == 15 && c.micro == 16)
            << y << "-" << m << "-" << d;
        ++expected;
      }
    }
  }
}

TEST(DateTimeCivil, AnchorsOfTheCalendar) {
  EXPECT_EQ(DateTime::FromCivil(1970, 1, 1).micros, 0);
  EXPECT_EQ(DateTime::FromCivil(1, 1, 1).DayNumber(), 0);
  EXPECT_EQ(DateTime::FromCivil(1970, 1, 1).DayNumber(), 719162);
  EXPECT_EQ(DateTime::FromCivil(2024, 3, 7).DayNumber(), 738951);
  EXPECT_EQ(DateTime::FromCivil(9999, 12, 31).DayNumber(), 3652058);
  EXPECT_EQ(DateTime::FromCivil(2001, 9, 9, 1, 46, 40).micros, 1000000000 * kSecond);

  // The day number is that of the date part, also before 1970.
  const DateTime lastMicro{-1};
  // One microsecond before 1970 belongs to the previous day, so the division into days has to
  // round down; rounding toward zero would give day 719162 here.
  const DateTime::Civil c = lastMicro.ToCivil();
  EXPECT_TRUE(c.year == 1969 && c.month == 12 && c.day == 31 && c.hour == 23 && c.minute == 59 &&
              c.second == 59 && c.micro == 999999);
  EXPECT_EQ(lastMicro.DayNumber(), 719161);

  EXPECT_EQ(
      DateTime::FromCivil(2024, 3, 1).DayNumber() - DateTime::FromCivil(2024, 2, 28).DayNumber(),
      2);
  // 2100 divides by 100 but not by 400, so it has no 29 February and the gap is one day, not two
  // as in 2024.
  EXPECT_EQ(
      DateTime::FromCivil(2100, 3, 1).DayNumber() - DateTime::FromCivil(2100, 2, 28).DayNumber(),
      1);
  EXPECT_EQ(
      DateTime::FromCivil(2025, 1, 1).DayNumber() - DateTime::FromCivil(2024, 1, 1).DayNumber(),
      366);
}

// Fields are added up, not validated: day 0 is the last day of the month before, second -1 the
// last second of the day before. Code that reads dates therefore has to check the ranges itself.
TEST(DateTimeCivil, FieldsOutOfRangeCarryOver) {
  EXPECT_EQ(DateTime::FromCivil(2024, 13, 1), DateTime::FromCivil(2025, 1, 1));
  EXPECT_EQ(DateTime::FromCivil(2024, 0, 1), DateTime::FromCivil(2023, 12, 1));
  EXPECT_EQ(DateTime::FromCivil(2024, 3, 0), DateTime::FromCivil(2024, 2, 29));
  EXPECT_EQ(DateTime::FromCivil(2024, 12, 31, 24), DateTime::FromCivil(2025, 1, 1));
  EXPECT_EQ(DateTime::FromCivil(2024, 1, 1, 0, 0, -1),
            DateTime::FromCivil(2023, 12, 31, 23, 59, 59));
}

TEST(DateTimeArithmetic, AddSecondsRoundsToTheMicrosecond) {
  const DateTime start = DateTime::FromCivil(2024, 2, 28, 23, 0, 0);
  // 23:00 on 28 February plus 25 hours crosses the leap day and lands on midnight of 1 March.
  EXPECT_EQ(start.AddSeconds(3600 * 25), DateTime::FromCivil(2024, 3, 1));
  // -1.4 microseconds round to -1, and 1.6 below to 2.
  EXPECT_EQ(start.AddSeconds(-0.0000014).micros, start.micros - 1);
  EXPECT_EQ(start.AddSeconds(0.0000016).micros, start.micros + 2);
  EXPECT_DOUBLE_EQ(start.AddSeconds(5400.25).SecondsSince(start), 5400.25);
  // Converting NaN or an oversized double to an integer is undefined in C++, so these inputs have
  // defined results of their own: NaN adds nothing, and huge values stop at the ends of int64.
  EXPECT_EQ(start.AddSeconds(std::nan("")), start);
  EXPECT_EQ(start.AddSeconds(1e300).micros, INT64_MAX);
  EXPECT_EQ(start.AddSeconds(-1e300).micros, INT64_MIN);
}

TEST(InvariantDate, ServerPatternBothWays) {
  struct Case {
    const char* text;
    DateTime value;
  };
  // Twelve is the odd hour out: 12 AM is hour 0 and 12 PM is hour 12, while from 1 to 11 PM adds
  // 12, so 09 PM is 21.
  const Case cases[] = {
      {"07-03-2024 09:05:09:PM", DateTime::FromCivil(2024, 3, 7, 21, 5, 9)},
      {"01-01-2024 12:00:00:AM", DateTime::FromCivil(2024, 1, 1, 0, 0, 0)},
      {"01-01-2024 12:59:59:AM", DateTime::FromCivil(2024, 1, 1, 0, 59, 59)},
      {"01-01-2024 11:59:59:AM", DateTime::FromCivil(2024, 1, 1, 11, 59, 59)},
      {"01-01-2024 12:00:00:PM", DateTime::FromCivil(2024, 1, 1, 12, 0, 0)},
      {"01-01-2024 01:00:00:PM", DateTime::FromCivil(2024, 1, 1, 13, 0, 0)},
      {"31-12-1999 11:59:59:PM", DateTime::FromCivil(1999, 12, 31, 23, 59, 59)},
      {"29-02-2000 06:30:00:AM", DateTime::FromCivil(2000, 2, 29, 6, 30, 0)},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(FormatDateInvariant(k.value, kServerPattern), k.text);
    EXPECT_EQ(ParseDateInvariant(k.text, kServerPattern), k.value) << k.text;
  }
  // The seconds are the finest field the pattern has.
  EXPECT_EQ(FormatDateInvariant(DateTime::FromCivil(2024, 1, 1, 0, 0, 0, 999999), kServerPattern),
            "01-01-2024 12:00:00:AM");
  // Reading accepts a lower-case designator, though writing gives capitals.
  EXPECT_EQ(ParseDateInvariant("07-03-2024 09:05:09:pm", kServerPattern),
            DateTime::FromCivil(2024, 3, 7, 21, 5, 9));
}

TEST(InvariantDate, OtherLettersAndLiterals) {
  const DateTime t = DateTime::FromCivil(2024, 3, 7, 21, 5, 9);
  EXPECT_EQ(FormatDateInvariant(t, "yyyy/MM/dd HH.mm.ss"), "2024/03/07 21.05.09");
  EXPECT_EQ(ParseDateInvariant("2024/03/07 21.05.09", "yyyy/MM/dd HH.mm.ss"), t);
  // HH is the only field in this pattern. The lone d, a and t come out unchanged, as do the
  // brackets.
  EXPECT_EQ(FormatDateInvariant(t, "[d] at HH"), "[d] at 21");
  // A pattern without time fields gives midnight.
  EXPECT_EQ(ParseDateInvariant("07-03-2024", "dd-MM-yyyy"), DateTime::FromCivil(2024, 3, 7));
}

TEST(InvariantDate, RejectsTextsOffThePattern) {
  // Reading is strict: the fields need their full width, and blanks around the text are not
  // trimmed. Ranges are checked too, since FromCivil() would turn 31-04 into 1 May. The last entry
  // is a web page where a date was expected.
  const char* rejects[] = {
      "",
      "07-03-2024",
      "7-03-2024 09:05:09:PM",
      "07-3-2024 09:05:09:PM",
      "07-03-24 09:05:09:PM",
      "07/03/2024 09:05:09:PM",
      "07-03-2024 9:05:09:PM",
      "07-03-2024 09:05:09 PM",
      "07-03-2024 09:05:09:XM",
      "07-03-2024 09:05:09:P",
      "07-03-2024 09:05:09:PM ",
      " 07-03-2024 09:05:09:PM",
      "07-03-2024 13:05:09:PM",
      "07-03-2024 00:05:09:AM",
      "07-03-2024 09:60:09:PM",
      "07-03-2024 09:05:60:PM",
      "00-03-2024 09:05:09:PM",
      "32-03-2024 09:05:09:PM",
      "31-04-2024 09:05:09:PM",
      "29-02-2023 09:05:09:PM",
      "07-13-2024 09:05:09:PM",
      "07-00-2024 09:05:09:PM",
      "07-03-0000 09:05:09:PM",
      "07-03-2024 09:05:0a:PM",
      "<html>Service Unavailable</html>",
  };
  for (const char* r : rejects) {
    EXPECT_EQ(ParseDateInvariant(r, kServerPattern), std::nullopt) << "'" << r << "'";
  }
  // Hour 21 contradicts AM, and the text yields nothing.
  EXPECT_EQ(ParseDateInvariant("07-03-2024 21:05:09:AM", "dd-MM-yyyy HH:mm:ss:tt"), std::nullopt);
  // Hour 24 is refused, although FromCivil() would carry it into the next day.
  EXPECT_EQ(ParseDateInvariant("07-03-2024 24:00:00", "dd-MM-yyyy HH:mm:ss"), std::nullopt);
}

TEST(InvariantDate, ReadsBackWhatItWrites) {
  SeededRandom random(11);
  const std::int64_t from = DateTime::FromCivil(1990, 1, 1).micros;
  for (int i = 0; i < 5000; ++i) {
    // The shifted draw spans 2^52 microseconds, about 142 years from 1990. Dividing and
    // multiplying by kSecond cuts it to whole seconds, the finest unit the pattern can bring back.
    const DateTime t{from +
                     (static_cast<std::int64_t>(random.NextU32()) << 20) / kSecond * kSecond};
    const std::string text = FormatDateInvariant(t, kServerPattern);
    EXPECT_EQ(ParseDateInvariant(text, kServerPattern), t) << text;
  }
}

TEST(DateTimeIso, ParsesLocalDateTimes) {
  struct Case {
    const char* text;
    DateTime value;
  };
  // The fraction is read by place, so .5 is 500000 microseconds and ,000001 is 1. Digits past the
  // sixth are cut, not rounded. Missing seconds, or a missing time, count as zero.
  const Case cases[] = {
      {"2026-12-23T06:10:39", DateTime::FromCivil(2026, 12, 23, 6, 10, 39)},
      {"2026-12-23 06:10:39", DateTime::FromCivil(2026, 12, 23, 6, 10, 39)},
      {"2026-12-23T06:10:39.5", DateTime::FromCivil(2026, 12, 23, 6, 10, 39, 500000)},
      {"2026-12-23T06:10:39,000001", DateTime::FromCivil(2026, 12, 23, 6, 10, 39, 1)},
      {"2026-12-23T06:10:39.1234567", DateTime::FromCivil(2026, 12, 23, 6, 10, 39, 123456)},
      {"2026-12-23T06:10", DateTime::FromCivil(2026, 12, 23, 6, 10)},
      {"2024-02-29", DateTime::FromCivil(2024, 2, 29)},
  };
  for (const Case& k : cases) EXPECT_EQ(DateTime::ParseIso(k.text), k.value) << k.text;

  // A trailing Z or offset is refused: a DateTime has no place for a zone, and dropping it would
  // silently change the moment meant.
  const char* rejects[] = {
      "",
      "2026-12-23T",
      "2026-12-23T6:10:39",
      "2026-12-23T06:10:39Z",
      "2026-12-23T06:10:39+01:00",
      "2026-12-23T06:10:39.",
      "2026-12-23T24:00:00",
      "2026-12-23T06:60:00",
      "2023-02-29T00:00:00",
      "2026-13-01T00:00:00",
      "26-12-23T06:10:39",
      "2026/12/23 06:10:39",
      "2026-12-23x06:10:39",
      "2026-12-23T06:10:39 ",
  };
  for (const char* r : rejects) EXPECT_EQ(DateTime::ParseIso(r), std::nullopt) << "'" << r << "'";
}

TEST(DateTimeIso, FormatsAndReadsBack) {
  // A zero fraction is left out; otherwise six digits are written, as in .000060 below.
  EXPECT_EQ(DateTime::FormatIso(DateTime::FromCivil(2026, 12, 23, 6, 10, 39)),
            "2026-12-23T06:10:39");
  EXPECT_EQ(DateTime::FormatIso(DateTime::FromCivil(987, 1, 2, 3, 4, 5, 60)),
            "0987-01-02T03:04:05.000060");
  SeededRandom random(3);
  for (int i = 0; i < 1000; ++i) {
    // The shifted draw spans 2^53 microseconds, about 285 years from 1970, but leaves the low 21
    // bits zero; the second draw fills them.
    const DateTime t{(static_cast<std::int64_t>(random.NextU32()) << 21) + random.NextU32()};
    EXPECT_EQ(DateTime::ParseIso(DateTime::FormatIso(t)), t) << DateTime::FormatIso(t);
  }
}

TEST(ManualClockTime, AdvancesWithoutDriftAndSets) {
  const DateTime start = DateTime::FromCivil(2026, 12, 23, 10, 0, 0);
  ManualClock clock(start);
  EXPECT_EQ(clock.Now(), start);
  // An hour of frames at 60 per second: each 16666.67 microseconds.
  for (int i = 0; i < 3600 * 60; ++i) clock.Advance(1.0 / 60);
  // Rounding each frame to 16667 would gain a third of a microsecond 216000 times, 72 ms in all.
  // Landing exactly on the hour shows that the clock carries the fraction from one Advance() to
  // the next.
  EXPECT_EQ(clock.Now(), DateTime::FromCivil(2026, 12, 23, 11, 0, 0));
  clock.Advance(-5400);
  EXPECT_EQ(clock.Now(), DateTime::FromCivil(2026, 12, 23, 9, 30, 0));
  // 0.4 microseconds are too little to show and stay pending. Had Set() kept them, the following
  // 0.7 would make 1.1 and move the clock.
  clock.Advance(0.0000004);
  clock.Set(start);
  clock.Advance(0.0000007);  // the carry from before Set is gone
  EXPECT_EQ(clock.Now(), start);
  // 0.7 and 0.7 make 1.4, of which one whole microsecond shows.
  clock.Advance(0.0000007);
  EXPECT_EQ(clock.Now().micros, start.micros + 1);
}

TEST(SystemClockTime, IsTheMachinesTimeShiftedByItsZone) {
  const SystemClock clock;
  const DateTime local = clock.Now();
  // Now() counts local time in the same unit, so the difference is the zone's offset plus the
  // moment between the two calls; the limit of 15 hours leaves one to spare.
  const auto utcMicros = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
  // Zones lie within 14 hours of UTC.
  EXPECT_LE(std::abs(local.micros - utcMicros), 15 * 3600 * kSecond);
  EXPECT_LE(local, clock.Now());
}

}  // namespace
}  // namespace dulcora
