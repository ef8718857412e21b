// A sweep's axes as typed, and a small grid run as processes of the game's
// executable into one table.
#include "app/BalanceSweep.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace dulcora {
namespace {

TEST(BalanceSweep, AnAxisIsANameAndItsValues) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {"balance.factoryPrice.1=1000,2000,3000", true, {"1000", "2000", "3000"}},
      {"balance.dailyRewards=[1,2]|[3,4]", true, {"[1,2]", "[3,4]"}},
      {"balance.dailyRewards=[1,2]", true, {"[1,2]"}},  // a list alone is one value
      {"balance.milestoneCosts=[[1,2],[3]],[[4],[5,6]]", true, {"[[1,2],[3]]", "[[4],[5,6]]"}},
      {"balance.createTimer.0=4", true, {"4"}},
      {"factoryPrice.1=1,2", false, {}},  // not a balance name
      {"balance.factoryPrice.1=", false, {}},
      {"balance.factoryPrice.1", false, {}},
      {"balance.x=,,", false, {}},
  };
  for (const Case& c : cases) {
    BalanceSweep::Axis axis;
    std::string error;
    EXPECT_EQ(BalanceSweep::ParseAxis(c.text, axis, error), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(axis.values, c.values) << c.text;
    else EXPECT_FALSE(error.empty()) << c.text;
  }
}

TEST(BalanceSweep, EveryRunOfTheGridIsARowOfTheTable) {
  const char* bin = std::getenv("DULCORA_BIN");
  if (bin == nullptr) GTEST_SKIP() << "DULCORA_BIN names the game's executable";
  // A folder of this process's own: other builds run this test on the same machine.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("dulcora-sweep-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  BalanceSweep::Axis axis;
  std::string error;
  ASSERT_TRUE(BalanceSweep::ParseAxis("balance.costSellerManager=[0,6000,80000,800000]|"
                                      "[99999,6000,80000,800000]",
                                      axis, error));
  std::ostringstream out, err;
  BalanceSweep sweep;
  ASSERT_EQ(sweep.Run(bin, {"--hours", "0.02"}, {axis}, {1, 2}, 2, dir.string(), out, err), 0)
      << err.str();
  std::ifstream csv(dir / "sweep.csv");
  std::vector<std::string> rows;
  for (std::string line; std::getline(csv, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 5u);  // the header and 2 values x 2 seeds
  EXPECT_EQ(rows[0].rfind("balance.costSellerManager,seed,", 0), 0u) << rows[0];
  EXPECT_EQ(rows[1].rfind("\"[0,6000,80000,800000]\",1,", 0), 0u) << rows[1];
  EXPECT_EQ(rows[4].rfind("\"[99999,6000,80000,800000]\",2,", 0), 0u) << rows[4];
  EXPECT_TRUE(std::filesystem::exists(dir / "index.html"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace dulcora
