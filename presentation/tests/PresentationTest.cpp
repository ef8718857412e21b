// Sound effects, the pointer and the garlands, on a scene of one of each.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/EconomyScene.h"
#include "host/MaterialView.h"
#include "host/SoundSource.h"
#include "presentation/AudioManager.h"
#include "presentation/CursorView.h"
#include "presentation/GarlandMix.h"
#include "presentation/GarlandSwitch.h"
#include "presentation/PresentationComponents.h"

namespace dulcora {
namespace {

// GARLAND_TYPE is replaced by each case's value of `type`.
constexpr const char* kGarlandScene = R"({"objects": [
  {"name": "Window", "components": [{"type": "SoundSource"},
     {"type": "AudioManager", "fields": {"clips": ["open", "done", "sale"]}}]},
  {"name": "Closed", "active": false, "components": [{"type": "SoundSource"},
     {"type": "AudioManager", "fields": {"clips": ["open", "done"]}}]},
  {"name": "Pointer", "components": [{"type": "CursorView", "fields": {
     "cursorTexture": "hand", "cursorMode": "ForceSoftware", "hotSpot": [4, 2]}}]},
  {"name": "Garland", "components": [{"type": "GarlandMix", "fields": {
     "gMix": "/Garland/Mix", "gYellow": "/Garland/Yellow", "gRed": "/Garland/Red",
     "type": GARLAND_TYPE}}],
   "children": [{"name": "Mix"}, {"name": "Yellow", "active": false}, {"name": "Red"}]},
  {"name": "Lights", "components": [{"type": "MaterialView"},
     {"type": "GarlandSwitch", "fields": {"_material": "/Lights"}}]}]})";

std::string GarlandSceneWith(const std::string& garlandType) {
  std::string scene = kGarlandScene;
  // The count 12 is the length of GARLAND_TYPE, so the whole placeholder goes. The value is pasted
  // in as raw JSON: a name has to bring its own quotes, as in "Mix" with them, while a number such
  // as 1 goes in bare.
  scene.replace(scene.find("GARLAND_TYPE"), 12, garlandType);
  return scene;
}

class PresentationTest : public EconomyScene {
 protected:
  // Types are registered before a test body can call Run, because the scene text refers to these
  // components by type name.
  PresentationTest() { RegisterPresentationComponents(types); }
  float Offset() { return Get<MaterialView>("/Lights").textureOffset.x; }
};

TEST_F(PresentationTest, APlayCutsOffTheClipBeforeIt) {
  Run(GarlandSceneWith("0"));
  AudioManager& audio = Get<AudioManager>("/Window");
  SoundSource& source = Get<SoundSource>("/Window");
  audio.PlayAudio(0);
  // Clip 2 of the window's three is "sale". It replaces "open" as the current clip, yet both
  // starts count, hence a play count of 2.
  audio.PlayAudio(2);
  EXPECT_EQ(source.clip, "sale");
  EXPECT_EQ(source.lastPlayed(), "sale");
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(source.playCount(), 2);
  // With three clips, 3 is one past the end and -1 lies before the start. Neither may start a
  // sound or change the clip already set.
  for (const int none : {3, -1}) audio.PlayAudio(none);
  EXPECT_EQ(source.playCount(), 2);
  EXPECT_EQ(source.clip, "sale");

  // A window shown and sounded at once, before its scene start has run.
  At("/Closed").SetActive(true);
  Get<AudioManager>("/Closed").PlayAudio(1);
  EXPECT_EQ(Get<SoundSource>("/Closed").lastPlayed(), "done");
}

TEST_F(PresentationTest, TheCursorTakesTheGamesImage) {
  Run(GarlandSceneWith("0"));
  EXPECT_EQ(host->cursor(), "hand");
  const CursorView& cursor = Get<CursorView>("/Pointer");
  EXPECT_EQ(cursor.cursorMode, CursorMode::ForceSoftware);
  EXPECT_EQ(cursor.hotSpot, (Vec2{4, 2}));
}

TEST_F(PresentationTest, OnlyTheChosenGarlandIsShown) {
  struct Case {
    const char* type;
    bool mix, yellow, red;
  };
  // The scene starts with Mix and Red shown and Yellow hidden, so a case passes only if the
  // component both shows and hides: "Yellow" must turn one object on and two off. Numbers are
  // accepted as well as names, and 7, which matches no garland, hides all three.
  const Case cases[] = {
      {R"("Mix")", true, false, false}, {R"("Yellow")", false, true, false},
      {R"("Red")", false, false, true}, {"1", false, true, false},
      {"2", false, false, true},        {"7", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Run(GarlandSceneWith(c.type));
    EXPECT_EQ(At("/Garland/Mix").activeSelf(), c.mix);
    EXPECT_EQ(At("/Garland/Yellow").activeSelf(), c.yellow);
    EXPECT_EQ(At("/Garland/Red").activeSelf(), c.red);
  }
  // A name the garland does not know is a scene error, not a silent "none".
  SceneLoader loader(types);
  // The failing load gets a host of its own, so it does not go into the scene the cases above ran
  // in.
  Host other(*app);
  const auto errors = loader.LoadText(GarlandSceneWith(R"("Blue")"), "test.json", other.scene());
  // This has to be an ASSERT, since calling front() on an empty list in the next check would be
  // undefined.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors.front().find("/Garland: GarlandMix.type"), std::string::npos) << errors.front();
}

TEST_F(PresentationTest, TheLightsRunAQuarterOnEverySecondWhileShown) {
  Run(GarlandSceneWith("0"));
  std::vector<float> offsets;
  // Samples fall at steps 30, 90, 150 and so on up to 330, well away from the changes at whole
  // seconds, so a change landing one step early or late does not alter the result.
  host->Steps(30);  // sample halfway between the steps
  for (int second = 0; second < 6; ++second) {
    offsets.push_back(Offset());
    host->Steps(60);
  }
  // Quarters are exact in binary floating point, so comparing with == is sound here. The fifth
  // value is 0 because the offset wraps at 1.
  EXPECT_EQ(offsets, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 0, 0.25f}));
  EXPECT_EQ(Get<MaterialView>("/Lights").textureOffset.y, 0.0f);
  // By now 390 steps have run, one change more than the last sample saw: 0.25 has become 0.5.
  EXPECT_EQ(Get<GarlandSwitch>("/Lights")._offsetX, 0.5f);

  // Hidden, the garland stands still.
  At("/Lights").SetActive(false);
  host->Steps(180);
  At("/Lights").SetActive(true);
  host->Steps(120);
  // Counting on while hidden would give 0.75 here, five quarters past 0.5, and resuming from 0.5
  // for the two shown seconds would give 0.
  EXPECT_EQ(Offset(), 0.5f);
}

}  // namespace
}  // namespace dulcora
