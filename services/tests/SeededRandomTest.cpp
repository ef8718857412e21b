#include "services/SeededRandom.h"

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace dulcora {
namespace {

// The published PCG32 demo output for seed 42 on stream 54: if this holds,
// the generator is PCG32 bit for bit on this platform.
TEST(SeededRandom, RawOutputIsTheReferencePcg32) {
  SeededRandom random(42);
  const std::uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                    0x83d2f293, 0xbfa4784b, 0xcbed606e};
  for (const std::uint32_t e : expected) EXPECT_EQ(random.NextU32(), e);
}

TEST(SeededRandom, SameSeedSameSequence) {
  SeededRandom a(1), b(1), c(2);
  std::vector<int> fromA, fromB, fromC;
  for (int i = 0; i < 100; ++i) {
    fromA.push_back(a.Range(0, 1000));
    fromB.push_back(b.Range(0, 1000));
    fromC.push_back(c.Range(0, 1000));
  }
  EXPECT_EQ(fromA, fromB);
  EXPECT_NE(fromA, fromC);
  // Pinned, so a change of the mapping shows up (scripted runs depend on it).
  EXPECT_EQ(std::vector<int>(fromA.begin(), fromA.begin() + 8),
            (std::vector<int>{607, 47, 807, 508, 579, 107, 686, 786}));
  SeededRandom d(1);
  EXPECT_FLOAT_EQ(d.RangeFloat(0.0f, 1.0f), 0.607114673f);
}

TEST(SeededRandom, RangeIsHalfOpenAndReachesBothEnds) {
  SeededRandom random(5);
  std::array<int, 4> counts{};
  for (int i = 0; i < 4000; ++i) {
    const int v = random.Range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);
    ++counts[v - 3];
  }
  for (const int n : counts) EXPECT_GT(n, 800);
  EXPECT_EQ(random.Range(-2, -1), -2);
  for (int i = 0; i < 1000; ++i) {
    const int v = random.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
}

TEST(SeededRandom, EmptyRangeGivesItsMinimum) {
  SeededRandom random(9);
  EXPECT_EQ(random.Range(5, 5), 5);
  EXPECT_EQ(random.Range(5, 2), 5);
  EXPECT_EQ(random.Range(INT_MAX, INT_MIN), INT_MAX);
}

// A span of 3 * 2^30 is where a plain modulo (low quarter twice as likely) or
// a multiply-shift without redraws (every third value twice as likely) shows
// its bias plainly.
TEST(SeededRandom, RangeIsUnbiasedOverAWideSpan) {
  constexpr std::int64_t kSpan = 3LL << 30;
  SeededRandom random(77);
  constexpr int kDraws = 30000;
  int lowThird = 0;
  std::array<int, 3> residues{};
  for (int i = 0; i < kDraws; ++i) {
    const std::int64_t v =
        static_cast<std::int64_t>(random.Range(INT_MIN, static_cast<int>(INT_MIN + kSpan))) -
        INT_MIN;
    ASSERT_GE(v, 0);
    ASSERT_LT(v, kSpan);
    if (v < kSpan / 3) ++lowThird;
    ++residues[v % 3];
  }
  EXPECT_NEAR(lowThird / static_cast<double>(kDraws), 1.0 / 3, 0.02);
  for (const int n : residues) EXPECT_NEAR(n / static_cast<double>(kDraws), 1.0 / 3, 0.02);
}

TEST(SeededRandom, RangeFloatStaysWithinTheClosedRange) {
  SeededRandom random(13);
  double sum = 0;
  for (int i = 0; i < 10000; ++i) {
    const float v = random.RangeFloat(-2.5f, 7.5f);
    ASSERT_GE(v, -2.5f);
    ASSERT_LE(v, 7.5f);
    sum += v;
  }
  EXPECT_NEAR(sum / 10000, 2.5, 0.15);
  EXPECT_EQ(random.RangeFloat(4.0f, 4.0f), 4.0f);
  for (int i = 0; i < 100; ++i) {
    const float v = random.RangeFloat(1.0f, -1.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 1.0f);
  }
  // Bounds far apart must not overflow on the way.
  const float huge = random.RangeFloat(-3e38f, 3e38f);
  EXPECT_TRUE(huge >= -3e38f && huge <= 3e38f);
}

}  // namespace
}  // namespace dulcora
