#include "app/PlayRecord.h"

#include <gtest/gtest.h>

#include "services/MemoryStore.h"

namespace dulcora {
namespace {

using Source = PlayRecord::Source;

PlayRecord::Reading At(double money, std::vector<int> lines = {0},
                       std::vector<double> earnings = {5, 8}) {
  PlayRecord::Reading r;
  r.money = money;
  r.checkoutEarnings = std::move(earnings);
  r.lineStocks = std::move(lines);
  r.truckLoads = std::vector<int>(r.lineStocks.size(), 10);
  r.mainStock = 3;
  r.mainVolume = 20;
  return r;
}

TEST(PlayRecord, RisesAreToldApartBySourceAndLoadedMoneyIsNotEarned) {
  PlayRecord p;
  p.Take(At(1000), 0.1, Source::Sales);  // the save's money
  struct Step {
    double money;
    Source context;
    std::vector<double> earnings = {5, 8};
  };
  const std::vector<Step> steps = {
      {1005, Source::Sales},     // a sale
      {1021, Source::Sales},     // two at 8: sales without an action
      {1121, Source::Offline},   // collected offline earnings
      {1126, Source::Offline},   // a sale of 5 while the away window's press pays
      {1166, Source::Rewards},   // a reward that is a multiple of a price
      {1100, Source::Sales},     // spent: not income
      {1108, Source::Sales},
      // A sale at a checkout whose price is two of the other's, while a
      // reward's press pays.
      {1118, Source::Rewards, {5, 10}},
  };
  for (const Step& s : steps) p.Take(At(s.money, {0}, s.earnings), 0.1, s.context);
  ASSERT_EQ(p.minutes().size(), 1u);
  const PlayRecord::Minute m = p.minutes().back();
  EXPECT_DOUBLE_EQ(m.sales, 5 + 16 + 5 + 8 + 10);
  EXPECT_DOUBLE_EQ(m.offline, 100);
  EXPECT_DOUBLE_EQ(m.rewards, 40);
  EXPECT_DOUBLE_EQ(p.earned(), 5 + 16 + 100 + 5 + 40 + 8 + 10);
  EXPECT_DOUBLE_EQ(p.served(), 1 + 2 + 1 + 1 + 1);
  EXPECT_NEAR(p.sinceBought(), 0.2, 1e-9);  // the purchase before the last two sales
}

TEST(PlayRecord, KeepsAnHourOfMinutesAndTheTotalsAcrossRuns) {
  MemoryStore store;
  PlayRecord p;
  p.Take(At(0), 1, Source::Sales);
  double money = 0;
  // 70 minutes: a sale and a product every second.
  for (int s = 1; s <= 70 * 60; ++s) p.Take(At(money += 5, {s % 7}), 1, Source::Sales);
  EXPECT_EQ(p.minutes().size(), static_cast<std::size_t>(PlayRecord::kMinutes));
  EXPECT_DOUBLE_EQ(p.minutes().front().sales, 300);
  EXPECT_DOUBLE_EQ(p.played(), 70 * 60);
  EXPECT_GT(p.made(), 3000);
  p.Save(store);

  PlayRecord again = PlayRecord::Load(store);
  EXPECT_EQ(again.ToJson(), p.ToJson());
  // A new run's first reading sets the marks: the loaded balance was earned before.
  again.Take(At(1e6), 1, Source::Sales);
  EXPECT_DOUBLE_EQ(again.earned(), p.earned());

  store.SetRecord(PlayRecord::kRecord, "{\"earned\": \"lots\"");
  EXPECT_EQ(PlayRecord::Load(store).earned(), 0);
}

TEST(PlayRecord, TheLimitIsTheSlowestStage) {
  struct Case {
    int mainStock;   // main storage of 20
    int lineStock;   // a truck carries 10
    const char* limit;
  };
  const std::vector<Case> cases = {
      {5, 3, "checkouts"},
      {0, 3, "production"},
      {0, 12, "trucks"},
      {20, 3, "checkouts"},
  };
  for (const Case& c : cases) {
    PlayRecord p;
    for (int s = 0; s < 130; ++s) {
      PlayRecord::Reading r = At(0, {c.lineStock});
      r.mainStock = c.mainStock;
      p.Take(r, 1, Source::Sales);
    }
    EXPECT_EQ(p.Limit(), c.limit) << c.mainStock << " " << c.lineStock;
  }
  // Full and empty by turns: the main storage is too small.
  PlayRecord p;
  for (int s = 0; s < 130; ++s) {
    PlayRecord::Reading r = At(0);
    r.mainStock = s % 2 == 0 ? 0 : 20;
    p.Take(r, 1, Source::Sales);
  }
  EXPECT_EQ(p.Limit(), "main storage");
}

}  // namespace
}  // namespace dulcora
