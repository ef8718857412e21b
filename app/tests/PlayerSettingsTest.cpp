/*
 * Checks that a set of changes to the player's settings is taken whole or not at all, that
 * settings survive being saved and loaded, and that a bad stored record costs no more than the
 * values it spoils. The tests mostly compare objects through ToJson, so a setting missing from
 * that output would go unchecked here. Each test builds its own objects and, where it needs one,
 * its own in-memory store, so their order does not matter.
 */
#include "app/PlayerSettings.h"

#include <gtest/gtest.h>

#include "services/MemoryStore.h"

namespace dulcora {
namespace {

using Json = nlohmann::json;

TEST(PlayerSettings, ChangesAreCheckedWhole) {
  struct Case {
    Json changes;
    bool taken;
  };
  const std::vector<Case> cases = {
      {{{"notation", "engineering"}, {"effectsVolume", 0.25}}, true},
      {{{"reminders", false}, {"reduceMotion", true}, {"vibration", false}}, true},
      {{{"notation", "roman"}}, false},
      {{{"effectsVolume", 1.5}}, false},
      {{{"effectsVolume", "loud"}}, false},
      {{{"vibration", 1}}, false},
      {{{"hints", false}}, true},
      {{{"hints", "off"}}, false},
      {{{"musicMuted", true}, {"musicVolume", 0.4}}, true},
      {{{"musicVolume", -0.1}}, false},
      {{{"musicMuted", "yes"}}, false},
      // One bad value spoils the message: the good one is not taken either.
      {{{"effectsMuted", true}, {"colour", "pink"}}, false},
      {Json::array(), false},
  };
  for (const Case& c : cases) {
    PlayerSettings s;
    std::string error;
    EXPECT_EQ(s.Apply(c.changes, error), c.taken) << c.changes;
    EXPECT_EQ(error.empty(), c.taken) << c.changes;
    if (!c.taken) {
      // The object began with the defaults, so being equal to a new one shows that a refused
      // change left nothing behind.
      EXPECT_EQ(s.ToJson(), PlayerSettings().ToJson()) << c.changes;
    }
  }
}

TEST(PlayerSettings, KeptInTheHostRecordsNotInTheGameKeys) {
  MemoryStore store;
  PlayerSettings s;
  std::string error;
  ASSERT_TRUE(s.Apply({{"notation", "scientific"}, {"reminders", false}, {"musicVolume", 0.3}}, error));
  s.Save(store);
  // Settings go into a record, which Keys does not list; an entry here would mean they were mixed
  // with the game's own keys.
  EXPECT_TRUE(store.Keys().empty());
  const PlayerSettings back = PlayerSettings::Load(store);
  EXPECT_EQ(back.notation, MoneyNotation::Scientific);
  EXPECT_FALSE(back.reminders);
  EXPECT_DOUBLE_EQ(back.musicVolume, 0.3);
  EXPECT_EQ(back.ToJson(), s.ToJson());
}

TEST(PlayerSettings, AnUnreadableRecordGivesDefaultsValueByValue) {
  MemoryStore store;
  store.SetRecord(PlayerSettings::kRecord, "{not json");
  EXPECT_EQ(PlayerSettings::Load(store).ToJson(), PlayerSettings().ToJson());
  // A value that no longer reads keeps its default; the others are kept.
  store.SetRecord(PlayerSettings::kRecord, R"({"notation":"roman","vibration":false})");
  const PlayerSettings s = PlayerSettings::Load(store);
  EXPECT_EQ(s.notation, MoneyNotation::Letters);
  EXPECT_FALSE(s.vibration);
}

}  // namespace
}  // namespace dulcora
