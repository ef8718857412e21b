// The first loop guided step by step: the actions and controls that advance
// it, the pause after an action, the button locks, the camera, the skip and
// the end for good.
#include "progression/Tutorial.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/OpTable.h"
#include "logistics/MainStorage.h"
#include "presentation/CameraScript.h"
#include "progression/tests/ProgressionScene.h"

namespace dulcora {
namespace {

// Stands in for the seller windows: closes when told and, like them, tells
// the tutorial about a seller upgrade or a manager hired with money.
class UpgradesManagerStandIn final : public Component {
 public:
  static constexpr std::string_view kTypeName = "UpgradesManager";
  std::string_view TypeName() const override { return kTypeName; }
  std::shared_ptr<Component> MakeEmpty() const override {
    return std::make_shared<UpgradesManagerStandIn>();
  }
  void Ops(OpBinder& b) override {
    b("CloseWindow", &UpgradesManagerStandIn::CloseWindow);
    b("UpgradeSeller", &UpgradesManagerStandIn::UpgradeSeller);
    b("HireManager", &UpgradesManagerStandIn::HireManager);
  }
  void CloseWindow() { ++closed; }
  void UpgradeSeller() { Advance(Tutorial::kSellerUpgradeStep); }
  void HireManager() { Advance(Tutorial::kSellerManagerStep); }
  int closed = 0;

 private:
  void Advance(int step) {
    if (Tutorial* t = scene().FindObjectOfType<Tutorial>();
        t != nullptr && t->TutorialStep() == step)
      t->SetStep();
  }
};

std::string TutorialScene() {
  return With(ProgressionFixture("tutorial"), "\"objects\": [",
              R"("objects": [{"name": "Upgrades", "components": [{"type": "UpgradesManager"}]},)");
}

class TutorialTest : public ProgressionScene {
 protected:
  TutorialTest() { types.Register<UpgradesManagerStandIn>(); }
  void Start() { Run(TutorialScene()); }
  Tutorial& tutorial() { return Get<Tutorial>("/Tutorial"); }
  UpgradesManagerStandIn& windows() { return Get<UpgradesManagerStandIn>("/Upgrades"); }
  int Step() { return tutorial().TutorialStep(); }
  std::string Text() { return TextOf("/Tutorial/Panel/Text"); }
  bool PanningLocked() { return CameraScript::IsDisactive(*app); }
  void Upgrades(const char* op) { ASSERT_TRUE(OpTable::Call(windows(), op, {}).ok()); }
  // Which of the open buttons (seller, manager) and close buttons (seller,
  // manager, factory) can be pressed.
  std::vector<bool> Unlocked() {
    std::vector<bool> out;
    for (const char* b :
         {"SellerOpen", "ManagerOpen", "SellerClose", "ManagerClose", "FactoryClose"})
      out.push_back(Interactable(std::string("/Windows/") + b));
    return out;
  }
  // Design events of that name sent since the last look.
  int DesignEvents(const std::string& name) {
    int count = 0;
    for (const auto& e : Events())
      if (e["name"] == "NewDesignEvent" && e["values"].value("name", "") == name) ++count;
    return count;
  }
  void Sell() {
    Get<MainStorage>("/Storage").AddMainStorage(5);
    Press("/Shop/Line0/Sell");
  }
  // An action at steps 2 to 4: the panel goes for six seconds, then the next step shows.
  void ExpectPauseThenStep(int next, double already = 0) {
    EXPECT_EQ(Fired("/Tutorial"), std::vector<std::string>{"hide"});
    EXPECT_FALSE(Shown("/Tutorial/TapHint"));
    Seconds(5.9 - already);
    EXPECT_EQ(Step(), next - 1);
    EXPECT_TRUE(Fired("/Tutorial").empty());
    Seconds(0.2);
    EXPECT_EQ(Step(), next);
    EXPECT_EQ(Fired("/Tutorial"), std::vector<std::string>{"show"});
    EXPECT_TRUE(Shown("/Tutorial/TapHint"));
    EXPECT_EQ(Get<Animator>("/Tutorial/TapHint").GetInteger("steps"), next);
  }
  void ExpectFinished() {
    EXPECT_EQ(Step(), 9);
    EXPECT_EQ(Text(), "Well done");
    EXPECT_EQ(store.GetInt("TutorialDone"), 1);
    EXPECT_FALSE(Shown("/Tutorial/TapHint"));
    EXPECT_FALSE(Shown("/Tutorial/GlobalHint"));
    EXPECT_EQ(Unlocked(), (std::vector<bool>{true, false, true, true, true}));
    EXPECT_EQ(DesignEvents("Tutorial_End"), 1);
    // The panel leaves, and the object with it 2.5 seconds later at the
    // earliest; panning comes back once the camera has arrived over the
    // last target.
    Seconds(2.4);
    EXPECT_TRUE(Shown("/Tutorial"));
    Seconds(6);
    EXPECT_FALSE(Shown("/Tutorial"));
    EXPECT_FALSE(PanningLocked());
    EXPECT_NEAR(At("/MainCamera").position().x, 0.0f, Tutorial::kArrivedDistance);
  }
};

TEST_F(TutorialTest, TheFirstLoopIsGuidedStepByStep) {
  Start();
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(Text(), "Welcome! Press Next");
  EXPECT_TRUE(Shown("/Tutorial/Panel"));
  EXPECT_TRUE(Shown("/Tutorial/GlobalHint"));
  EXPECT_EQ(Fired("/Tutorial"), std::vector<std::string>{"show"});
  EXPECT_TRUE(PanningLocked());
  EXPECT_EQ(Unlocked(), (std::vector<bool>{true, true, false, false, false}));
  EXPECT_EQ(DesignEvents("Tutorial_Start"), 1);

  // Next jumps over step 1; from now on the open buttons are locked.
  Press("/Tutorial/Panel/Next");
  EXPECT_EQ(Step(), 2);
  EXPECT_EQ(Text(), "Tap the machine");
  EXPECT_EQ(Unlocked(), (std::vector<bool>{false, false, false, false, false}));
  // Steps that wait for an action ignore the next control.
  Press("/Tutorial/Panel/Next");
  EXPECT_EQ(Step(), 2);

  Tap("/Factory/Machine0");
  // Another machine during the pause does not advance a second time.
  Seconds(1);
  Tap("/Factory/Machine1");
  ExpectPauseThenStep(3, 1);
  Seconds(6.5);
  EXPECT_EQ(Step(), 3);
  EXPECT_EQ(Text(), "Tap the truck");

  // What the truck does at its step.
  tutorial().SetStep();
  ExpectPauseThenStep(4);
  // The next control at step 4 only takes the background away.
  Press("/Tutorial/Panel/Next");
  EXPECT_EQ(Step(), 4);
  EXPECT_FALSE(Shown("/Tutorial/Background"));

  Sell();
  ExpectPauseThenStep(5);
  EXPECT_EQ(Text(), "Upgrade a seller");
  EXPECT_EQ(Unlocked(), (std::vector<bool>{true, false, false, false, false}));

  // A seller upgrade advances at once.
  Upgrades("UpgradeSeller");
  EXPECT_EQ(Step(), 6);
  EXPECT_EQ(Unlocked(), (std::vector<bool>{false, false, true, true, false}));
  EXPECT_FALSE(Shown("/Tutorial/GlobalHint"));

  Press("/Tutorial/Panel/Next");
  EXPECT_EQ(Step(), 7);
  EXPECT_EQ(windows().closed, 1);
  EXPECT_EQ(Unlocked(), (std::vector<bool>{false, true, true, true, false}));
  Press("/Tutorial/Panel/Next");
  EXPECT_EQ(Step(), 7);

  // Hiring the manager finishes it, over step 8.
  Fired("/Tutorial");
  Upgrades("HireManager");
  EXPECT_EQ(windows().closed, 2);
  EXPECT_EQ(Fired("/Tutorial"), std::vector<std::string>{"hide"});
  ExpectFinished();
}

TEST_F(TutorialTest, SkippingFinishesAtOnceFromAnyStep) {
  for (const int step : {0, 2, 3, 4, 5, 6, 7}) {
    SCOPED_TRACE(step);
    if (host) host->Quit();
    store = MemoryStore();
    Start();
    tutorial()._steps = step;
    Events();
    Press("/Tutorial/Panel/Skip");
    ExpectFinished();
  }
}

TEST_F(TutorialTest, APauseStillRunningWhenSkippedEndsWithoutEffect) {
  Start();
  Press("/Tutorial/Panel/Next");
  Tap("/Factory/Machine0");
  Seconds(4);
  Press("/Tutorial/Panel/Skip");
  EXPECT_EQ(Step(), 9);
  Fired("/Tutorial");
  Seconds(2.2);  // the pause is over, the object not yet hidden
  EXPECT_TRUE(Shown("/Tutorial"));
  EXPECT_EQ(Step(), 9);
  EXPECT_TRUE(Fired("/Tutorial").empty());
  EXPECT_FALSE(Shown("/Tutorial/TapHint"));
  EXPECT_EQ(Text(), "Well done");
  // Nor does anything after the end.
  tutorial().SetStep();
  Press("/Tutorial/Panel/Skip");
  EXPECT_EQ(Step(), 9);
}

TEST_F(TutorialTest, TheCameraApproachesEachStepsPositionFrameByFrame) {
  Start();
  GameObject& cam = At("/MainCamera");
  host->Step();
  EXPECT_FLOAT_EQ(cam.position().x, 8.0f - 8.0f * 0.012f);
  EXPECT_FLOAT_EQ(cam.position().y, 3.7f);
  EXPECT_FLOAT_EQ(cam.position().z, -6.0f);
  // A drag does not pan it meanwhile.
  host->SetTouches({Touch{TouchPhase::Moved, {500, 500}, {-300, 0}}});
  host->Step();
  EXPECT_LT(cam.position().x, 7.904f);
  // Toward the machine's step position.
  Press("/Tutorial/Panel/Next");
  Seconds(10);
  EXPECT_NEAR(cam.position().x, -4.0f, 0.01f);
}

// A glide far from the end (the shop's steps over there, the first line
// here) outlasts the 2.5 seconds: the tutorial holds on until it is over.
TEST_F(TutorialTest, TheFinishedTutorialHandsTheCameraBackOnlyOverItsLastTarget) {
  Start();
  At("/MainCamera").SetPosition({40, 3.7f, -6});
  Press("/Tutorial/Panel/Skip");
  Seconds(2.6);
  EXPECT_TRUE(PanningLocked());
  EXPECT_TRUE(Shown("/Tutorial"));
  Seconds(10);
  EXPECT_FALSE(PanningLocked());
  EXPECT_FALSE(Shown("/Tutorial"));
  EXPECT_NEAR(At("/MainCamera").position().x, 0.0f, Tutorial::kArrivedDistance);
}

TEST_F(TutorialTest, AFinishedTutorialRemovesItselfAndAllowsPanning) {
  Start();
  Press("/Tutorial/Panel/Skip");
  CameraScript::IsDisactive(*app) = true;
  Reload();
  EXPECT_EQ(host->scene().FindObjectOfType<Tutorial>(), nullptr);
  EXPECT_FALSE(PanningLocked());
  EXPECT_EQ(Unlocked(), (std::vector<bool>{true, true, true, true, true}));
  // The machines work without it.
  Tap("/Factory/Machine0");

  // A restart before the end starts it over.
  store = MemoryStore();
  Restart();
  EXPECT_EQ(Step(), 0);
  Press("/Tutorial/Panel/Next");
  Restart();
  EXPECT_EQ(Step(), 0);
  EXPECT_TRUE(PanningLocked());
}

}  // namespace
}  // namespace dulcora
