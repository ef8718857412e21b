// The engine's order facts, on small scenes built for each case.
#include <gtest/gtest.h>

#include "host/Animator.h"
#include "host/Button.h"
#include "host/Camera.h"
#include "host/Collider.h"
#include "host/Host.h"
#include "services/LogBuffer.h"
#include "services/MemoryStore.h"
#include "host/OpTable.h"
#include "host/SceneLoader.h"
#include "host/TypeRegistry.h"
#include "host/tests/example/ExampleComponents.h"
#include "host/tests/example/Mover.h"
#include "platform/Log.h"

namespace dulcora {
namespace {

// Records every host call as "<call> <label>" in the log.
class Probe final : public Component {
  DULCORA_COMPONENT(Probe)
 public:
  // These names are the keys a scene may set. seenAtCreate and logFrames are not among them, so
  // tests read or set those two directly on the component.
  void Fields(FieldVisitor& f) override {
    f("label", label);
    f("other", other);
    f("peer", peer);
    f("value", value);
  }
  // The names that button bindings, animator events and OpTable::Call use. The three differ on
  // purpose: Bump takes an int, Ping takes nothing and Twice returns a value.
  void Ops(OpBinder& b) override {
    b("Bump", &Probe::Bump);
    b("Twice", &Probe::Twice);
    b("Ping", &Probe::Ping);
  }
  void OnCreate() override {
    Say("create");
    // Counted inside the creation step, so the number shows what a lookup finds while later
    // objects have not yet had their own creation step.
    seenAtCreate = static_cast<int>(scene().FindObjectsOfType<Probe>().size());
  }
  void OnSceneStart() override { Say("start"); }
  void OnFrame(float) override {
    // Off by default, so that tests of creation and start order can compare whole logs without a
    // line for each frame.
    if (logFrames) Say("frame");
  }
  void OnPhysicsStep(float) override {
    if (logFrames) Say("physics");
  }
  // The other object's name comes first and this probe's label last: "touched by Gate Ball" is the
  // Ball's callback about the Gate.
  void OnContact(GameObject& o) override { Say("touched by " + o.name()); }
  void OnTap() override { Say("tap"); }
  void OnDisabled() override { Say("disable"); }
  void Bump(int by) { value += by; }
  void Ping() { ++value; }
  int Twice(int x) { return 2 * x; }
  // The label is a field, so a copy logs under its template's label even if its object has another
  // name.
  void Say(const std::string& what) { app().services().log->Write(what + " " + label); }

  std::string label;
  ObjectRef other;
  Ref<Probe> peer;
  int value = 0;
  int seenAtCreate = -1;
  bool logFrames = false;
};

class HostTest : public ::testing::Test {
 protected:
  // The types go in before any Load, because the loader resolves component names through this
  // registry. A test that needs further types registers them before it calls Load.
  HostTest() {
    RegisterHostComponents(types);
    RegisterExampleComponents(types);
    types.Register<Probe>();
    Services s;
    s.store = &store;
    s.log = &log;
    app = std::make_unique<AppContext>(s);
    host = std::make_unique<Host>(*app);
  }
  // Loads the text into the host's scene and starts it, so on return the creation and start lines
  // of the active objects are in the log. A failed assertion leaves this helper only, before
  // Start, and not the test that called it.
  void Load(const std::string& json) {
    SceneLoader loader(types);
    auto errors = loader.LoadText(json, "test.json", host->scene());
    ASSERT_TRUE(errors.empty()) << errors.front();
    host->scene().Start();
  }
  // Takes a full path from a root, such as "/Ui/Ok". Inactive objects are found as well, which is
  // how tests get hold of one to show it or copy it.
  GameObject& At(const std::string& path) {
    GameObject* o = host->scene().FindPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  template <class T>
  T& Get(const std::string& path) {
    return *At(path).GetComponent<T>();
  }
  // Returns the lines written since the last call. Tests also call it for its side effect, to drop
  // what loading has logged before the part they check.
  std::vector<std::string> Log() { return log.TakeNew(); }

  // Members are destroyed in reverse order, so the host goes first, then the app, and the log and
  // store whose addresses the services carry outlast both. Keep store and log above app and host.
  TypeRegistry types;
  MemoryStore store;
  LogBuffer log;
  std::unique_ptr<AppContext> app;
  std::unique_ptr<Host> host;
};

// Builds the JSON of one object with a Probe whose label equals the object's name. Both extra and
// children are pasted in as raw JSON: extra is one or more key-value pairs, such as "active":
// false, and children is a comma-separated list of objects. Nothing is escaped, so names must be
// free of quotes and backslashes.
std::string Obj(const std::string& name, const std::string& extra = "",
                const std::string& children = "") {
  std::string s = R"({"name": ")" + name + R"(", "components": [{"type": "Probe", "fields": {"label": ")" +
                  name + "\"}}]";
  if (!extra.empty()) s += ", " + extra;
  if (!children.empty()) s += R"(, "children": [)" + children + "]";
  return s + "}";
}

// B is the inactive object here. A parent comes before its child and siblings come in file order,
// in the creation pass and again in the start pass.
TEST_F(HostTest, CreationStepsAllRunBeforeAnySceneStartAndSkipInactiveObjects) {
  Load(R"({"objects": [)" + Obj("A", "", Obj("A1")) + "," + Obj("B", R"("active": false)") + "," +
       Obj("C") + "]}");
  EXPECT_EQ(Log(), (std::vector<std::string>{"create A", "create A1", "create C", "start A",
                                             "start A1", "start C"}));
  // Lookups made during creation see every active object, never the inactive one.
  EXPECT_EQ(Get<Probe>("/A").seenAtCreate, 3);

  // An object inactive at load is created when first shown, and starts
  // before its next frame, not at once.
  At("/B").SetActive(true);
  EXPECT_EQ(Log(), (std::vector<std::string>{"create B"}));
  host->Step();
  EXPECT_EQ(Log(), (std::vector<std::string>{"start B"}));
  At("/B").SetActive(false);
  At("/B").SetActive(true);
  // Creation happens once: hiding B logs a disable, but showing it again logs no second create.
  EXPECT_EQ(Log(), (std::vector<std::string>{"disable B"}));
}

// A frame is 1/60 s and a physics step 1/50 s. After one frame 0.0167 s have passed, less than
// 0.02, so no step runs; after two it is 0.0333 s and the first one runs. By the sixth frame 0.1 s
// have passed, which makes five steps.
TEST_F(HostTest, PhysicsStepsInterleaveWithFramesByScaledTime) {
  Load(R"({"objects": [)" + Obj("A") + "]}");
  Probe& p = Get<Probe>("/A");
  p.logFrames = true;
  Log();
  // Gives, for each frame, how many physics lines came before its frame line. The count is stored
  // when the frame line is met, so a step that ran after the frame callback would be missing from
  // it.
  auto stepsPerFrame = [&](int frames) {
    std::vector<int> counts;
    for (int i = 0; i < frames; ++i) {
      host->Step();
      int n = 0;
      for (const auto& line : Log()) {
        if (line == "physics A") ++n;
        if (line == "frame A") counts.push_back(n);
      }
    }
    return counts;
  };
  // 60 frames a second against 50 physics steps: five steps in six frames,
  // each before the frame that reaches its time.
  EXPECT_EQ(stepsPerFrame(6), (std::vector<int>{0, 1, 1, 1, 1, 1}));
  // Now 1.6 * 50 / 60 = 1.333 steps fall in each frame. The running totals 1.33, 2.67, 4, 5.33,
  // 6.67 and 8 round down to 1, 2, 4, 5, 6 and 8, hence the pattern 1, 1, 2 twice.
  host->SetTimeScale(1.6f);
  // The scale is 80 steps a second; the leftover of the first part carries on.
  EXPECT_EQ(stepsPerFrame(6), (std::vector<int>{1, 1, 2, 1, 1, 2}));

  // The rounding must not lose or add steps over a longer run: 60 frames of 1.333 steps are
  // exactly 80.
  int total = 0;
  for (int n : stepsPerFrame(60)) total += n;
  EXPECT_EQ(total, 80);
}

// The gate's box reaches from -0.5 to 0.5 on x and the ball starts at -2, so the two are apart at
// load and the contact has to come from movement.
TEST_F(HostTest, ContactFiresOncePerEntryOnBothSides) {
  Load(R"({"objects": [
    {"name": "Gate", "position": [0, 0, 0], "components": [
      {"type": "Collider", "fields": {"shape": "box", "size": [1, 1, 1]}},
      {"type": "Probe", "fields": {"label": "Gate"}}]},
    {"name": "Ball", "position": [-2, 0, 0], "components": [
      {"type": "Collider", "fields": {"radius": 0.25}},
      {"type": "Mover", "fields": {"velocity": [5, 0, 0]}},
      {"type": "Probe", "fields": {"label": "Ball"}}]}]})");
  Log();
  // Through the gate and out: one entry.
  host->Steps(60);
  // Lines are counted, not compared as a list, because the test is about how often each side is
  // told and not about which side comes first.
  auto lines = Log();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "touched by Gate Ball"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "touched by Ball Gate"), 1);
  // Back again: a second entry.
  Get<Mover>("/Ball").velocity = {-5, 0, 0};
  host->Steps(60);
  // The log hands out new lines only, so the count of one below is the second entry by itself.
  lines = Log();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "touched by Gate Ball"), 1);
}

// The zone has radius 1 and the copy is placed at the same spot, so they overlap from the copy's
// first moment without any movement.
TEST_F(HostTest, AnObjectCreatedInsideAVolumeCountsAtTheNextPhysicsStep) {
  Load(R"({"objects": [
    {"name": "Zone", "components": [{"type": "Collider", "fields": {"radius": 1}},
                                    {"type": "Probe", "fields": {"label": "Zone"}}]},
    {"name": "Seed", "active": false, "components": [
      {"type": "Collider", "fields": {"radius": 0.1}},
      {"type": "Probe", "fields": {"label": "Seed"}}]}]})");
  Log();
  // The seed itself is inactive and takes part in nothing; its copy is active at once.
  GameObject* copy = host->scene().Instantiate(At("/Seed"), {0, 0, 0});
  ASSERT_NE(copy, nullptr);
  auto lines = Log();
  // Making the copy does not run the contact check itself, so nobody has been told yet.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "touched by Zone Seed"), 0);
  host->Step();  // no physics step in the first frame at 60/50
  // Two frames make 0.0333 s, past the 0.02 s of the first physics step, which finds the overlap.
  host->Step();
  lines = Log();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "touched by Zone Seed"), 1);
  // The copy's object name is read from the copy and not assumed to be "Seed"; its label, being a
  // field, is still "Seed".
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "touched by " + copy->name() + " Zone"), 1);
}

// The template has one reference into its own tree, one from its child back to it and one to an
// object outside. Together they show which references move to the copy and which stay.
TEST_F(HostTest, InstantiateCopiesCurrentValuesAndRemapsReferencesInsideTheCopy) {
  Load(R"({"objects": [
    {"name": "Outside", "components": [{"type": "Probe", "fields": {"label": "Outside"}}]},
    {"name": "Template", "active": false, "components": [
      {"type": "Probe", "fields": {"label": "T", "other": "/Template/Part", "peer": "/Outside"}}],
     "children": [{"name": "Part", "components": [{"type": "Probe", "fields": {"label": "P", "peer": "/Template"}}]}]}]})");
  Log();
  Get<Probe>("/Template").value = 7;  // changed after load: the copy takes it
  GameObject* copy = host->scene().Instantiate(At("/Template"), {1, 2, 3});
  ASSERT_NE(copy, nullptr);
  Probe& root = *copy->GetComponent<Probe>();
  GameObject* part = copy->Child("Part");
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(root.value, 7);
  EXPECT_EQ(root.other.get(), part);                          // inside: remapped
  EXPECT_EQ(root.peer.get(), &Get<Probe>("/Outside"));        // outside: kept
  EXPECT_EQ(part->GetComponent<Probe>()->peer.get(), &root);  // inside: remapped
  // The copy is active although its template is not.
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_EQ(copy->position(), (Vec3{1, 2, 3}));
  // Creation runs inside Instantiate, parent first; the start waits for the next frame, as the
  // following step shows.
  EXPECT_EQ(Log(), (std::vector<std::string>{"create T", "create P"}));
  host->Step();
  EXPECT_EQ(Log(), (std::vector<std::string>{"start T", "start P"}));
  // Copying must leave the template as it was, still inactive.
  EXPECT_FALSE(At("/Template").activeInHierarchy());
}

// A is destroyed without a delay, and its reference, its path and type lookups must all forget it
// before any frame runs. B goes by the scene's clock.
TEST_F(HostTest, DestroyedObjectsReadEmptyAtOnceAndDelayedOnesGoInScaledTime) {
  Load(R"({"objects": [)" + Obj("A") + "," + Obj("B") + "]}");
  Ref<Probe> a(&Get<Probe>("/A"));
  ObjectRef b(&At("/B"));
  host->scene().Destroy(a->gameObject().scene().FindPath("/A"));
  EXPECT_FALSE(a);
  EXPECT_EQ(host->scene().FindPath("/A"), nullptr);
  EXPECT_EQ(host->scene().FindObjectsOfType<Probe>().size(), 1u);

  host->SetTimeScale(2.0f);
  host->scene().Destroy(b.get(), 1.0);  // one scaled second = 30 frames at scale 2
  // At scale 2 a frame lasts 1/30 scaled second, so 29 frames make 0.967 s, just short of the
  // delay. The next frame completes it.
  host->Steps(29);
  EXPECT_TRUE(b);
  host->Step();
  EXPECT_FALSE(b);
}

// Press and Tap return an empty string when the input was taken and the reason when it was
// refused. The two buttons that must refuse would add 100, so a press let through by mistake would
// show in the target's value.
TEST_F(HostTest, PressesAndTapsAreRefusedUnlessTheControlCanBeUsed) {
  Load(R"({"objects": [
    {"name": "Target", "components": [{"type": "Probe", "fields": {"label": "T"}}]},
    {"name": "Ui", "children": [
      {"name": "Ok", "components": [{"type": "Button", "fields": {"onClick": [
        {"target": "/Target", "component": "Probe", "op": "Bump", "args": ["2"]}]}}]},
      {"name": "Off", "components": [{"type": "Button", "fields": {"interactable": false, "onClick": [
        {"target": "/Target", "component": "Probe", "op": "Bump", "args": ["100"]}]}}]},
      {"name": "Hidden", "active": false, "components": [{"type": "Button", "fields": {"onClick": [
        {"target": "/Target", "component": "Probe", "op": "Bump", "args": ["100"]}]}}]}]},
    {"name": "NoCollider", "components": [{"type": "Probe", "fields": {"label": "N"}}]},
    {"name": "Tappable", "components": [{"type": "Collider"}, {"type": "Probe", "fields": {"label": "Tappable"}}]}]})");
  Probe& target = Get<Probe>("/Target");
  EXPECT_EQ(host->Press(At("/Ui/Ok")), "");
  EXPECT_EQ(target.value, 2);
  EXPECT_EQ(host->Press(At("/Ui/Off")), "button is not interactable");
  EXPECT_EQ(host->Press(At("/Ui/Hidden")), "button is not shown");
  // Ok is still active itself; hiding its parent is enough to refuse the press.
  At("/Ui").SetActive(false);
  EXPECT_EQ(host->Press(At("/Ui/Ok")), "button is not shown");
  EXPECT_EQ(host->Press(At("/Target")), "object is not a button");
  // The refused presses ran no operation: the value is still the 2 from the first press.
  EXPECT_EQ(target.value, 2);

  Log();
  EXPECT_EQ(host->Tap(At("/NoCollider")), "object has no collider to tap");
  EXPECT_EQ(host->Tap(At("/Tappable")), "");
  At("/Tappable").SetActive(false);
  EXPECT_EQ(host->Tap(At("/Tappable")), "object is not active");
  // One tap line for three attempts, since a refused tap never reaches OnTap. The disable line
  // comes from SetActive.
  EXPECT_EQ(Log(), (std::vector<std::string>{"tap Tappable", "disable Tappable"}));
}

// Five commands are queued: a tap and a press that succeed, a tap and a press that are refused,
// and a touch. Commands name their objects by id, and the result is seen only after the next step.
TEST_F(HostTest, QueuedInputWaitsForTheNextFramesInputPhaseAndRefusalsAreKept) {
  Load(R"({"objects": [
    {"name": "Tappable", "components": [{"type": "Collider"}, {"type": "Probe", "fields": {"label": "T"}}]},
    {"name": "Target", "components": [{"type": "Probe", "fields": {"label": "Target"}}]},
    {"name": "Ok", "components": [{"type": "Button", "fields": {"onClick": [
      {"target": "/Target", "component": "Probe", "op": "Bump", "args": ["3"]}]}}]}]})");
  Get<Probe>("/Tappable").logFrames = true;
  // Uses up the first frame, which has no physics step. The next frame then has exactly one, so
  // its log can show where input falls between physics and frame callbacks.
  host->Step();
  Log();
  const std::uint64_t tappable = At("/Tappable").id(), ok = At("/Ok").id();
  host->QueueInput({.kind = InputCommand::Kind::Tap, .object = tappable, .sender = 7});
  host->QueueInput({.kind = InputCommand::Kind::Press, .object = ok});
  // No object has this id. Queueing still accepts the command; the refusal appears when the frame
  // handles it, and carries the sender.
  host->QueueInput({.kind = InputCommand::Kind::Tap, .object = 99999, .sender = 8});
  host->QueueInput({.kind = InputCommand::Kind::Press, .object = tappable, .sender = 9});
  const Touch drag{TouchPhase::Moved, {10, 20}, {3, -4}};
  host->QueueInput({.kind = InputCommand::Kind::Touch, .touches = {drag}});
  EXPECT_EQ(Log(), std::vector<std::string>{});  // nothing before the frame
  EXPECT_EQ(Get<Probe>("/Target").value, 0);

  host->Step();
  // After the frame's physics, before its callbacks, in the order queued.
  EXPECT_EQ(Log(), (std::vector<std::string>{"physics T", "tap T", "frame T"}));
  // The queued press ran its binding in the same input phase.
  EXPECT_EQ(Get<Probe>("/Target").value, 3);
  ASSERT_EQ(host->touches().size(), 1u);
  EXPECT_EQ(host->touches()[0].deltaPosition.y, -4);
  // Taking the refusals also clears them, so a second call returns none. They keep the order in
  // which the commands were queued.
  const auto refusals = host->TakeRefusals();
  ASSERT_EQ(refusals.size(), 2u);
  EXPECT_EQ(refusals[0].command.sender, 8u);
  EXPECT_EQ(refusals[0].reason, "no object with id 99999");
  EXPECT_EQ(refusals[1].command.sender, 9u);
  EXPECT_EQ(refusals[1].reason, "object is not a button");
  EXPECT_TRUE(host->TakeRefusals().empty());

  // The touches last one frame.
  host->Step();
  EXPECT_TRUE(host->touches().empty());
}

// Waits one second twice. It notes the frame of the first resume and whether the second one came,
// so a test can tell a routine that was stopped halfway from one that finished.
class Waiter final : public Component {
  DULCORA_COMPONENT(Waiter)
 public:
  void OnSceneStart() override { StartRoutine(Run()); }
  Routine Run() {
    co_await Wait(1.0);
    // The frame number at the resume, so a test can check the exact frame in which the wait ended.
    resumedAt = static_cast<int>(host().frameCount());
    co_await Wait(1.0);
    second = true;
  }
  // Stays at -1 until the first wait is over.
  int resumedAt = -1;
  bool second = false;
};

// Three equal waiters: W runs to its end, V is hidden during its second wait and X is destroyed
// during its own.
TEST_F(HostTest, RoutinesWaitInScaledTimeAndStopWithTheirObject) {
  types.Register<Waiter>();
  Load(R"({"objects": [{"name": "W", "components": [{"type": "Waiter"}]},
                       {"name": "V", "components": [{"type": "Waiter"}]},
                       {"name": "X", "components": [{"type": "Waiter"}]}]})");
  host->SetTimeScale(1.6f);
  host->Steps(40);  // 40 frames at 1/60 s scaled by 1.6 = 1.0667 s
  // With 1.6/60 s a frame, 37 frames give 0.987 s and 38 give 1.013 s.
  EXPECT_EQ(Get<Waiter>("/W").resumedAt, 38);  // first frame at or past 1 scaled second
  At("/V").SetActive(false);
  Ref<Waiter> x(&Get<Waiter>("/X"));
  host->scene().Destroy(&At("/X"));
  // These 60 frames are 1.6 scaled seconds, more than the rest of the second wait, so a routine
  // that was still running would have finished.
  host->Steps(60);
  EXPECT_TRUE(Get<Waiter>("/W").second);
  EXPECT_FALSE(Get<Waiter>("/V").second);  // stopped when hidden, not resumed when shown
  At("/V").SetActive(true);
  host->Steps(60);
  // Showing V again neither resumes the old routine nor starts a new one, even after another 1.6
  // scaled seconds.
  EXPECT_FALSE(Get<Waiter>("/V").second);
  EXPECT_FALSE(x);
}

TEST_F(HostTest, ARoutineGoesAtItsOwnersDestructionEvenInsideAResume) {
  types.Register<Waiter>();
  Load(R"({"objects": [{"name": "W", "components": [{"type": "Waiter"}]},
                       {"name": "X", "components": [{"type": "Waiter"}]}]})");
  // Each waiter started one routine when the scene started.
  ASSERT_EQ(host->routines().size(), 2u);
  host->scene().Destroy(&At("/X"));
  EXPECT_EQ(host->routines().size(), 1u);  // at the destroy, not at a later resume
  // At scale 1, 120 frames are two seconds, enough for both waits. The finished routine then
  // leaves the list too, so the count falls to zero.
  host->Steps(120);
  EXPECT_TRUE(Get<Waiter>("/W").second);
  EXPECT_EQ(host->routines().size(), 0u);
}

// Frame callbacks that change the scene under the host's feet.
class Meddler final : public Component {
  // A test sets a pointer, and the next frame callback acts on it once and clears it. The order is
  // fixed: destroy, disable, copy.
  DULCORA_COMPONENT(Meddler)
 public:
  void OnFrame(float) override {
    ++frames;
    if (victim != nullptr) {
      host().scene().Destroy(victim);
      victim = nullptr;
    }
    if (quieted != nullptr) {
      quieted->SetEnabled(false);
      quieted = nullptr;
    }
    if (copyOf != nullptr) {
      // The pointers and the frame count are not declared fields, so the copy begins with its own
      // defaults: it counts from zero and changes nothing itself.
      copy = host().scene().Instantiate(*copyOf, {});
      copyOf = nullptr;
    }
  }
  int frames = 0;
  GameObject* victim = nullptr;
  Component* quieted = nullptr;
  GameObject* copyOf = nullptr;
  GameObject* copy = nullptr;
};

// Overrides the physics step only.
class Stepper final : public Component {
  DULCORA_COMPONENT(Stepper)
 public:
  void OnPhysicsStep(float) override { ++steps; }
  int steps = 0;
};

// A acts first because it comes first in the tree. In a single callback it destroys B, disables C
// and copies itself, while the host is still going through that frame's callbacks.
TEST_F(HostTest, FrameCallbacksSkipWhatAnEarlierCallbackRemovedAndWaitForWhatItAdded) {
  types.Register<Meddler>();
  types.Register<Stepper>();
  Load(R"({"objects": [
    {"name": "A", "components": [{"type": "Meddler"}, {"type": "Stepper"}]},
    {"name": "B", "components": [{"type": "Meddler"}]},
    {"name": "C", "components": [{"type": "Meddler"}]},
    {"name": "Plain", "components": [{"type": "Collider"}]}]})");
  Meddler& a = Get<Meddler>("/A");
  Meddler& b = Get<Meddler>("/B");
  Meddler& c = Get<Meddler>("/C");
  // A component is listed only for the callbacks its type overrides: the Stepper beside A's
  // Meddler is missing here, and the Meddlers are missing from the physics list.
  EXPECT_EQ(host->scene().FrameComponents(), (std::vector<Component*>{&a, &b, &c}));
  EXPECT_EQ(host->scene().PhysicsComponents(), (std::vector<Component*>{&Get<Stepper>("/A")}));
  ASSERT_EQ(host->scene().Colliders().size(), 1u);

  // b is a plain reference, so this shared pointer has to keep the component in memory until
  // b.frames has been read.
  const std::shared_ptr<Component> keepB = At("/B").components()[0];  // read after the destroy
  a.victim = &At("/B");
  a.quieted = &c;
  a.copyOf = &At("/A");
  host->Step();
  EXPECT_EQ(a.frames, 1);
  EXPECT_EQ(b.frames, 0);  // destroyed by A earlier in the same frame
  EXPECT_EQ(c.frames, 0);  // disabled by A
  EXPECT_FALSE(c.live());
  ASSERT_NE(a.copy, nullptr);
  Meddler& copy = *a.copy->GetComponent<Meddler>();
  EXPECT_EQ(copy.frames, 0);  // made during the frame: starts before the next one
  // Frames two to six. A had already counted one, so it ends at six and its copy at five.
  host->Steps(5);
  EXPECT_EQ(copy.frames, 5);
  EXPECT_EQ(a.frames, 6);
  // Six frames are 0.1 s, or five physics steps. The first frame had none, so the copy made in
  // that frame has missed nothing and also reaches five.
  EXPECT_EQ(Get<Stepper>("/A").steps, 5);  // 50 steps a second against 60 frames
  EXPECT_EQ(a.copy->GetComponent<Stepper>()->steps, 5);  // started before the next frame's steps
  // Enabled between frames, so C takes part in the very next one.
  c.SetEnabled(true);
  host->Step();
  EXPECT_EQ(c.frames, 1);
}

// No callbacks at all: on no list but the live one.
class Inert final : public Component {
  // Shows up in LiveComponents, but must not disturb the callback lists when it is shown or
  // hidden.
  DULCORA_COMPONENT(Inert)
};

// Follows one physics list through each kind of change, without a frame in between: the lists must
// already be right when the call that changed the scene returns.
TEST_F(HostTest, CallbackListsFollowObjectsShownHiddenMadeAndRemoved) {
  types.Register<Stepper>();
  types.Register<Inert>();
  Load(R"({"objects": [
    {"name": "Quiet", "components": [{"type": "Inert"}], "children": [
      {"name": "Deep", "active": false, "components": [{"type": "Stepper"}]}]},
    {"name": "S", "components": [{"type": "Stepper"}, {"type": "Collider"}]}]})");
  Scene& scene = host->scene();
  Stepper& s = Get<Stepper>("/S");
  using List = std::vector<Component*>;
  EXPECT_EQ(scene.PhysicsComponents(), (List{&s}));
  // Nothing of the lists' under Quiet itself: hiding and showing it keeps them.
  At("/Quiet").SetActive(false);
  At("/Quiet").SetActive(true);
  EXPECT_EQ(scene.PhysicsComponents(), (List{&s}));
  // The Inert, and the Stepper and Collider of S. Deep is inactive and does not count.
  EXPECT_EQ(scene.LiveComponents().size(), 3u);
  // A child shown joins in tree order; its parent hidden takes it out.
  At("/Quiet/Deep").SetActive(true);
  Stepper& deep = Get<Stepper>("/Quiet/Deep");
  // Deep comes before S although it joined later, because its parent Quiet stands before S in the
  // tree.
  EXPECT_EQ(scene.PhysicsComponents(), (List{&deep, &s}));
  At("/Quiet").SetActive(false);
  EXPECT_EQ(scene.PhysicsComponents(), (List{&s}));
  // Hiding Quiet takes out its Inert and, through the hierarchy, Deep's Stepper.
  EXPECT_EQ(scene.LiveComponents().size(), 2u);
  // A copy joins, a removed object leaves, a component added joins.
  GameObject* copy = scene.Instantiate(At("/S"), {});
  Stepper* copied = copy->GetComponent<Stepper>();
  // The copy has no parent, so it becomes the last root and its Stepper comes last.
  EXPECT_EQ(scene.PhysicsComponents(), (List{&s, copied}));
  EXPECT_EQ(scene.Colliders().size(), 2u);
  scene.Destroy(&At("/S"));
  EXPECT_EQ(scene.PhysicsComponents(), (List{copied}));
  // Stops the test here if the count is wrong, since the next line reads the first entry.
  ASSERT_EQ(scene.Colliders().size(), 1u);
  EXPECT_EQ(&scene.Colliders()[0]->gameObject(), copy);
  Stepper& added = copy->AddComponent<Stepper>();
  EXPECT_EQ(scene.PhysicsComponents(), (List{copied, &added}));
  host->Steps(3);  // the removed object's memory is gone: nothing on the lists points there
  // Three frames are 0.05 s, which holds two physics steps. Both components joined before the
  // first of them, so their counts match.
  EXPECT_EQ(copied->steps, added.steps);
  EXPECT_GT(copied->steps, 0);
}

// Frames only, said as "echo <label>".
class Echo final : public Component {
  // A second type with a frame callback, to be mixed with Probe in one scene.
  DULCORA_COMPONENT(Echo)
 public:
  void Fields(FieldVisitor& f) override { f("label", label); }
  void OnFrame(float) override { app().services().log->Write("echo " + label); }
  std::string label;
};

// The tree is P1, P2 with children E1 and P3, then E2, E3 and P4, so the two types alternate.
// Running the callbacks type by type would give a different log.
TEST_F(HostTest, FrameCallbacksOfMixedTypesComeInTreeOrder) {
  types.Register<Echo>();
  auto echo = [](const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "Echo", "fields": {"label": ")" +
           name + "\"}}]}";
  };
  Load(R"({"objects": [)" + Obj("P1") + "," + Obj("P2", "", echo("E1") + "," + Obj("P3")) + "," +
       echo("E2") + "," + echo("E3") + "," + Obj("P4") + "]}");
  for (const char* p : {"/P1", "/P2", "/P2/P3", "/P4"}) Get<Probe>(p).logFrames = true;
  // Disabled, so E3 must be absent from the log while its neighbours keep their order.
  Get<Echo>("/E3").SetEnabled(false);
  Log();
  host->scene().RunPendingStarts();
  // The input phase lies after physics and before the frame callbacks, so emptying the log there
  // leaves frame lines only.
  host->AtInputPhase([this] { Log(); });  // this frame's physics steps are not the point
  host->Step();
  EXPECT_EQ(Log(), (std::vector<std::string>{"frame P1", "frame P2", "echo E1", "frame P3",
                                             "echo E2", "frame P4"}));
}

// A component is live when its own flag is on, its object and the parents above are active, and it
// has not been destroyed. Each condition is switched by itself.
TEST_F(HostTest, LiveFollowsTheEnabledFlagTheHierarchyAndDestruction) {
  Load(R"({"objects": [)" + Obj("P", "", Obj("Q")) + "]}");
  Probe& q = Get<Probe>("/P/Q");
  EXPECT_TRUE(q.live());
  At("/P").SetActive(false);
  EXPECT_FALSE(q.live());
  q.SetEnabled(false);
  // The parent is shown again but Q's own flag is still off, so Q stays out until it is enabled
  // too.
  At("/P").SetActive(true);
  EXPECT_FALSE(q.live());
  q.SetEnabled(true);
  EXPECT_TRUE(q.live());
  GameObject& added = host->scene().CreateObject("R", &At("/P"));
  added.AddComponent<Probe>();
  EXPECT_FALSE(added.components()[0]->live());  // not activated yet: built, not started
  Ref<Probe> keep(&q);
  host->scene().Destroy(&At("/P"));
  EXPECT_FALSE(q.live());
}

// P, Q and R form a chain, and each check reads R or Q after a change further up, so a world
// position kept from before the change would fail.
TEST_F(HostTest, WorldPlacesFollowEveryChangeOfAParent) {
  Load(R"({"objects": [{"name": "P", "position": [1, 0, 0], "children": [
    {"name": "Q", "position": [1, 0, 0], "children": [{"name": "R", "position": [0, 1, 0]}]}]}]})");
  GameObject& p = At("/P");
  GameObject& r = At("/P/Q/R");
  // With no scale the offsets just add up: (1,0,0) + (1,0,0) + (0,1,0).
  EXPECT_EQ(r.position(), (Vec3{2, 1, 0}));
  p.SetLocalScale({2, 2, 2});
  // P's scale doubles the offsets below it, but not P's own position: 1 + 2 * 1 = 3.
  EXPECT_EQ(At("/P/Q").position(), (Vec3{3, 0, 0}));
  EXPECT_EQ(r.position(), (Vec3{3, 2, 0}));
  EXPECT_EQ(r.lossyScale(), (Vec3{2, 2, 2}));
  p.SetLocalPosition({0, 0, 5});
  // P now stands at (0,0,5), and the doubled offsets of Q and R add 2 on x and 2 on y.
  EXPECT_EQ(r.position(), (Vec3{2, 2, 5}));
  At("/P/Q").SetLocalPosition({0, 0, 0});
  EXPECT_EQ(r.position(), (Vec3{0, 2, 5}));
  r.SetPosition({1, 1, 1});
  // Setting a world position solves for the local one: (1 - 0) / 2 = 0.5 on x and y, and (1 - 5) /
  // 2 = -2 on z.
  EXPECT_EQ(r.localPosition(), (Vec3{0.5f, 0.5f, -2}));
  EXPECT_EQ(r.position(), (Vec3{1, 1, 1}));
  // A copy starts from the template's world place and keeps it apart.
  GameObject* copy = host->scene().Instantiate(At("/P/Q"), {4, 4, 4}, &p);
  // R's local (0.5, 0.5, -2) is doubled by P's scale to (1, 1, -4) and added to the copy's place
  // at (4, 4, 4).
  EXPECT_EQ(copy->Child("R")->position(), (Vec3{5, 5, 0}));
  EXPECT_EQ(r.position(), (Vec3{1, 1, 1}));
}

// The event names an operation, not a component; here it reaches the Probe on the animator's own
// object.
TEST_F(HostTest, AnimatorTriggersEnterStatesWhoseEventsRunOperations) {
  Load(R"({"objects": [{"name": "Arm", "components": [
    {"type": "Probe", "fields": {"label": "Arm"}},
    {"type": "Animator", "fields": {"defaultState": "idle", "states": [
      {"name": "idle", "loop": true},
      {"name": "grab", "length": 1.0, "trigger": "grab", "next": "idle",
       "events": [{"time": 0.5, "function": "Ping"}]}]}}]}]})");
  auto& anim = Get<Animator>("/Arm");
  Probe& probe = Get<Probe>("/Arm");
  anim.SetTrigger("grab");
  // The trigger changes the state at once, without waiting for a frame.
  EXPECT_EQ(anim.currentState(), "grab");
  host->Steps(29);  // 0.483 s: before the event
  EXPECT_EQ(probe.value, 0);
  // Now 31 frames, or 0.517 s, so the event at 0.5 s has been passed.
  host->Steps(2);
  EXPECT_EQ(probe.value, 1);
  anim.SetSpeed(2.0f);
  // 16 frames at double speed add 0.533 s to the 0.517 s already played: 1.05 s, past the state's
  // length of 1.
  host->Steps(16);  // past the end at double speed: back to idle
  EXPECT_EQ(anim.currentState(), "idle");
  // The event fired once during the state and not again at its end.
  EXPECT_EQ(probe.value, 1);
  EXPECT_EQ(anim.TakeFiredTriggers(), (std::vector<std::string>{"grab"}));
}

// The button sits on a child while the animator is on the parent, so the hidden state has to reach
// down the tree. The objects stay active throughout; only the animation state changes the answers.
TEST_F(HostTest, APopupAtRestTakesNoPressOrTapUntilItsAnimationShowsIt) {
  Load(R"({"objects": [
    {"name": "Target", "components": [{"type": "Probe", "fields": {"label": "T"}}]},
    {"name": "Popup", "components": [{"type": "Collider"},
      {"type": "Animator", "fields": {"defaultState": "idle", "states": [
        {"name": "idle", "loop": true, "hidden": true},
        {"name": "show", "length": 0.5, "trigger": "show", "next": "open"},
        {"name": "open", "loop": true},
        {"name": "hide", "length": 0.5, "trigger": "hide", "next": "idle"}]}}],
     "children": [{"name": "Claim", "components": [{"type": "Button", "fields": {"onClick": [
        {"target": "/Target", "component": "Probe", "op": "Bump", "args": ["1"]}]}}]}]}]})");
  auto& popup = Get<Animator>("/Popup");
  EXPECT_EQ(host->Press(At("/Popup/Claim")), "button is hidden by its animation");
  EXPECT_EQ(host->Tap(At("/Popup")), "object is hidden by its animation");
  popup.SetTrigger("show");
  // Pressable as soon as the show state is entered, before it has finished playing.
  EXPECT_EQ(host->Press(At("/Popup/Claim")), "");
  popup.SetTrigger("hide");
  EXPECT_EQ(host->Press(At("/Popup/Claim")), "");  // still drawn while it closes
  // 31 frames are 0.517 s, past the 0.5 s of the hide state, which then leads to the hidden idle
  // state.
  host->Steps(31);
  EXPECT_EQ(popup.currentState(), "idle");
  EXPECT_EQ(host->Press(At("/Popup/Claim")), "button is hidden by its animation");
  // Two presses were accepted, each adding 1; the refused ones added nothing.
  EXPECT_EQ(Get<Probe>("/Target").value, 2);
}

// Each case has one mistake, and its message gives the file, then the object's path and the field
// where there is one. Malformed JSON has no object to name, so line and column stand in for it.
TEST_F(HostTest, LoaderReportsEachErrorWithFileObjectAndFieldAndLoadsNothing) {
  struct Case {
    std::string json;
    std::string expected;
  };
  // Lines and columns count from 1. In the first case the second line has two spaces, and its 16th
  // character is the second of the two commas.
  const std::vector<Case> cases = {
      {"{\"objects\": [\n  {\"name\": \"A\",,}]}", "test.json: line 2, column 16: malformed JSON"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "test.json: /A: unknown component type \"Nope\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"lable": "x"}}]}]})",
       "test.json: /A: Probe.unknown field lable"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"value": "7"}}]}]})",
       "test.json: /A: Probe.value: expected int, got string \"7\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"other": "/Z"}}]}]})",
       "test.json: /A: Probe.other: no object at /Z"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"peer": "/B"}}]}, {"name": "B"}]})",
       "test.json: /A: Probe.peer: object /B has no Probe"},
      {R"({"objects": [{"name": "A", "children": [{"name": "C"}, {"name": "C"}]}]})",
       "test.json: /A/C: name: duplicate sibling name \"C\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Button", "fields": {"onClick": [{"target": "/A", "component": "Button", "op": "Fly"}]}}]}]})",
       "test.json: /A: Button.onClick binding 0: Button has no operation Fly"},
  };
  // The cases share one scene. That works because a failed load leaves it empty, which the last
  // check confirms for each case.
  for (const auto& c : cases) {
    SceneLoader loader(types);
    auto errors = loader.LoadText(c.json, "test.json", host->scene());
    ASSERT_FALSE(errors.empty()) << c.json;
    // Only the beginning is compared, so a message may go on with more detail.
    EXPECT_EQ(errors[0].substr(0, c.expected.size()), c.expected) << errors[0];
    EXPECT_TRUE(host->scene().roots().empty()) << c.json;
  }
}

// Arguments arrive as text and are converted to the parameter's type, so "21" becomes 21 and Twice
// returns 42. Misuse comes back as an error text in the result.
TEST_F(HostTest, OperationsConvertTheirArgumentsAndReportMisuse) {
  Load(R"({"objects": [)" + Obj("A") + "]}");
  Probe& p = Get<Probe>("/A");
  EXPECT_EQ(OpTable::Call(p, "Twice", {"21"}).value, 42);
  EXPECT_EQ(OpTable::Call(p, "Twice", {}).error, "takes 1 argument(s), got 0");
  EXPECT_EQ(OpTable::Call(p, "Twice", {"x"}).error, "argument 1: expected int, got string \"x\"");
  EXPECT_EQ(OpTable::Call(p, "Nope", {}).error, "Probe has no operation Nope");
}

// Drop is loaded a second time under the same name, while Keep stays in the scene from the first
// load.
TEST_F(HostTest, ReloadKeepsObjectsMarkedToSurviveAndRestartsTheRest) {
  Load(R"({"objects": [)" + Obj("Keep") + "," + Obj("Drop") + "]}");
  host->scene().KeepAcrossLoads(At("/Keep"));
  Log();
  // Drop logs its disable here; Keep is marked and logs nothing.
  host->scene().UnloadNonPersistent();
  SceneLoader loader(types);
  ASSERT_TRUE(loader.LoadText(R"({"objects": [)" + Obj("Drop") + "]}", "test.json", host->scene()).empty());
  host->scene().Start();
  // Keep has no line at all: the second Start neither creates nor starts it again.
  EXPECT_EQ(Log(), (std::vector<std::string>{"disable Drop", "create Drop", "start Drop"}));
  // Keep and the new Drop; the old Drop is gone.
  EXPECT_EQ(host->scene().FindObjectsOfType<Probe>().size(), 2u);
}

// The camera stands 10 units behind the origin and looks along z, so the origin lands in the
// middle of the 1080 by 1920 screen, and z carries the distance of 10.
TEST_F(HostTest, CameraProjectsTheWorldOntoThePortraitScreen) {
  Load(R"({"objects": [{"name": "Cam", "position": [0, 0, -10],
                       "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]}]})");
  const Camera& cam = Get<Camera>("/Cam");
  EXPECT_EQ(host->screenSize(), (Vec2{1080, 1920}));
  const Vec3 centre = cam.WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(centre.x, 540, 1e-3);
  EXPECT_NEAR(centre.y, 960, 1e-3);
  EXPECT_NEAR(centre.z, 10, 1e-5);
  // Up is up and right is right on the screen; the top edge is at tan(30deg) * 10.
  const Vec3 top = cam.WorldToScreenPoint({0, 10 * std::tan(0.5235988f), 0});
  // 0.5235988 is 30 degrees in radians, half the field of view of 60. The angle therefore spans
  // the screen's height, not its width.
  EXPECT_NEAR(top.y, 1920, 0.1);
  EXPECT_GT(cam.WorldToScreenPoint({1, 0, 0}).x, 540);
  // And back again.
  const Vec3 back = cam.ScreenToWorldPoint({800, 300, 10});
  // Projecting the recovered world point must give back the pixel it came from, to within
  // rounding.
  const Vec3 again = cam.WorldToScreenPoint(back);
  EXPECT_NEAR(again.x, 800, 0.01);
  EXPECT_NEAR(again.y, 300, 0.01);
}

}  // namespace
}  // namespace dulcora
