/*
 * Records a short run of the example scene, plays the recording back and checks how the replay
 * judges it. Record drives a live session and a recorder side by side and returns the recording as
 * lines of text. The tests pass those lines, whole, edited or cut short, to Replay, which writes
 * them to a second file and runs the replay on that. The status tells the outcomes apart: 0 for a
 * run that was reproduced, 1 for one that differs, 2 for input that is refused.
 */
#include "app/Replay.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameSession.h"
#include "app/Recorder.h"
#include "app/tests/ExampleSaveTest.h"

namespace dulcora {
namespace {

class ReplayTest : public ExampleSaveTest {
 protected:
  // Plays the example scene as the play loop does, writing it down: a few
  // frames, a tap on the counter, a pause, more frames.
  std::vector<std::string> Record() {
    SessionOptions o;
    o.scenePath = ExampleScene();
    o.savePath = Path("save.db");
    o.scripted = false;
    // A fixed start time keeps the recorded run from depending on the day the test is run.
    o.clockStart = DateTime::FromCivil(2026, 12, 23, 10);
    std::string error;
    auto session = GameSession::Create(std::move(o), types_, error);
    EXPECT_NE(session, nullptr) << error;
    Recorder recorder;
    EXPECT_TRUE(recorder.Open(Path("run.jsonl"), *session, 10, error)) << error;
    EXPECT_TRUE(session->Start().empty());
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        session->Frame();
        // Told after the frame has run, whereas taps, pauses and the quit below are written down
        // before the session gets them.
        recorder.FramePlayed();
      }
    };
    frames(5);
    const InputCommand tap{.kind = InputCommand::Kind::Tap,
                           .object = session->scene().FindPath("/Counter")->id()};
    recorder.Input(tap);
    session->host().QueueInput(tap);
    frames(20);
    recorder.Pause(true);
    session->Pause(true);
    recorder.Pause(false);
    session->Pause(false);
    frames(7);
    recorder.Quit();
    session->Quit();
    recorder.End();
    std::ifstream in(Path("run.jsonl"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::pair<int, std::string> Replay(const std::vector<std::string>& lines) {
    {
      // The inner scope closes the stream, so that all lines are on disk before the replay opens
      // the file.
      std::ofstream out(Path("replay.jsonl"));
      for (const auto& l : lines) out << l << "\n";
    }
    std::ostringstream out, err;
    const int status = Replay::Run(Path("replay.jsonl"), types_, out, err);
    return {status, out.str() + err.str()};
  }
};

TEST_F(ReplayTest, ARecordedRunIsReproducedAndAChangedOneDiffersFromItsFirstCheckAfter) {
  const std::vector<std::string> lines = Record();
  ASSERT_GE(lines.size(), 5u);
  const auto [same, said] = Replay(lines);
  EXPECT_EQ(same, 0) << said;
  // 5 + 20 + 7 frames were played in Record; the pause adds none.
  EXPECT_NE(said.find("the run was reproduced: 32 frames"), std::string::npos) << said;

  // Without the tap the counter counts one less from frame 6 on: the check
  // at frame 10 is the first to tell.
  std::vector<std::string> noTap;
  for (const auto& l : lines)
    if (l.find("\"tap\"") == std::string::npos) noTap.push_back(l);
  // Just one line may be gone, or the difference found below could come from something other than
  // the missing tap.
  ASSERT_EQ(noTap.size(), lines.size() - 1);
  const auto [differs, why] = Replay(noTap);
  EXPECT_EQ(differs, 1) << why;
  EXPECT_NE(why.find("the run differs from frame 10: state "), std::string::npos) << why;

  // A recording cut short (the game crashed) is played as far as it goes.
  const auto [cut, told] = Replay({lines.begin(), lines.begin() + 3});
  EXPECT_EQ(cut, 0) << told;
  EXPECT_NE(told.find("without its last line"), std::string::npos) << told;
}

TEST_F(ReplayTest, WhatIsNotARecordingIsRefusedWithTheLineAndWhy) {
  const std::vector<std::string> lines = Record();
  struct Case {
    std::vector<std::string> lines;
    std::string why;
  };
  const std::vector<Case> cases = {
      {{}, "the recording is empty"},
      {{"not json"}, ":1: not JSON"},
      {{R"({"format": "something else"})"}, ":1: not a recording"},
      {{R"({"format": "dulcora-recording", "version": 99})"}, "another version (99)"},
      {{lines[0], R"({"tap": 3})"}, ":2: a line without its frame"},
      {{lines[0], R"({"frame": 4, "pause": true})", R"({"frame": 2, "pause": false})"},
       ":3: a line for frame 2 after frame 4"},
      {{lines[0], R"({"frame": 1, "fly": true})"}, ":2: frame 1: an unknown line"},
      {{lines[0], R"({"frame": 1, "touches": [{"phase": "wiggle"}]})"}, ":2: touches that are not"},
  };
  // Cases that begin with lines[0] carry the header of a real recording, so they get past the
  // header checks and fail on a later line, as the expected line numbers show.
  for (const Case& c : cases) {
    const auto [status, said] = Replay(c.lines);
    EXPECT_EQ(status, 2) << c.why;
    EXPECT_NE(said.find(c.why), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace dulcora
