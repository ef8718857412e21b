// The milestone timeline of the report: each kind in its lane, placed by time.
#include "app/SimulationReport.h"

#include <gtest/gtest.h>

#include <regex>
#include <tuple>
#include <vector>

namespace dulcora {
namespace {

// Places are checked as fractions, so the test holds whatever the drawing's size and margins: 60
// of 240 seconds must land a quarter of the way across.
TEST(SimulationReport, TheTimelinePutsEachMilestoneInItsLaneAtItsTime) {
  const std::string svg = SimulationReport::Timeline(
      "Milestones", "minute", 60, 240,
      {{0, "first sale"}, {60, "level 2"}, {120, "line 2"}, {180, "manager of line 1 for an ad"},
       {240, "seller manager of checkout 2"}, {240, "daily bonus <1>"},
       {120, "expansion 2 for an ad"}});
  // circle cx, cy and its title, in the order given.
  const std::regex dot(R"re(<circle cx="([0-9.]+)" cy="([0-9.]+)"[^>]*><title>[^ ]+ ([^<]*)</title>)re");
  // The pattern skips the title's first word and captures up to the next "<", so an unescaped
  // "<1>" would not match and the count below would fall short of seven.
  std::vector<std::tuple<double, double, std::string>> dots;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), dot); it != std::sregex_iterator(); ++it)
    dots.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]);
  ASSERT_EQ(dots.size(), 7u) << svg;
  struct Case {
    double x, lane;
    const char* title;
  } cases[] = {{0, 5, "first sale"},
               {0.25, 0, "level 2"},
               {0.5, 1, "line 2"},
               {0.75, 4, "manager of line 1 for an ad"},
               {1, 4, "seller manager of checkout 2"},
               {1, 5, "daily bonus &lt;1&gt;"},
               {0.5, 3, "expansion 2 for an ad"}};
  const double left = std::get<0>(dots[0]), right = std::get<0>(dots[4]);
  const double top = std::get<1>(dots[1]), laneH = std::get<1>(dots[2]) - top;
  // Both spans divide below, so zero must stop the test here.
  ASSERT_GT(right, left);
  ASSERT_GT(laneH, 0);
  for (std::size_t i = 0; i < dots.size(); ++i) {
    const auto& [x, y, title] = dots[i];
    EXPECT_NEAR((x - left) / (right - left), cases[i].x, 1e-6) << cases[i].title;
    EXPECT_NEAR((y - top) / laneH, cases[i].lane, 1e-6) << cases[i].title;
    EXPECT_EQ(title, cases[i].title);
  }
  // Short labels: the level's number, the manager's line with its ad.
  EXPECT_NE(svg.find(">line 1 (ad)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">checkout 2</text>"), std::string::npos);
  // The expansion's label also shrinks to its number, with the ad mark kept.
  EXPECT_NE(svg.find(">2 (ad)</text>"), std::string::npos);
}

}  // namespace
}  // namespace dulcora
