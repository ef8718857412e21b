// What a hostile or an unlucky player can do to the driver and its save: a
// disk that fills up, a second game on the same save, bytes that are not
// text, commands in an odd order.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptDriver.h"
#include "app/GameSession.h"
#include "app/tests/ExampleSaveTest.h"
#include "services/SqliteFaultVfs.h"
#include "services/SqliteStore.h"

// Declared by hand to hand this process's environment on to the programs started below.
extern "C" char** environ;

namespace dulcora {
namespace {

namespace fs = std::filesystem;

class SaveSafetyTest : public ExampleSaveTest {
 protected:
  void SetUp() override {
    ExampleSaveTest::SetUp();
    save_ = Path("save.db");
  }
  void TearDown() override {
    // The switch is static and outlives the test, so it is cleared even when an assertion ended
    // the test early; otherwise later tests would run on a full disk.
    SqliteFaultVfs::SetDiskFull(false);
    ExampleSaveTest::TearDown();
  }

  SessionOptions Options(const std::string& save) const {
    SessionOptions s;
    s.scenePath = ExampleScene();
    s.savePath = save;
    s.clockStart = DateTime::FromCivil(2026, 12, 23, 10, 0, 0);
    return s;
  }

  struct Outcome {
    int status;
    std::vector<Json> lines;
    std::string err;
  };
  // Runs a whole script inside this process and returns its exit status, its output parsed line by
  // line, and its error text. The driver is destroyed before the outcome is built, so a test can
  // open the save right afterwards.
  Outcome Script(const std::string& text, const std::string& save) {
    std::istringstream in(text);
    std::ostringstream out, err;
    int status = 0;
    {
      ScriptDriver driver(Options(save), types_, out, err);
      status = driver.Run(in);
    }
    Outcome o{status, {}, err.str()};
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      // Every line must be JSON, whatever bytes the script held.
      o.lines.push_back(Json::parse(line));
    }
    return o;
  }

  // Gives -1 when the key is missing or the store does not open, a value none of the tests
  // expects. EXPECT is used because a fatal assertion needs a function that returns void.
  int SavedInt(const std::string& key) {
    std::string error;
    auto store = SqliteStore::Open(save_, error);
    EXPECT_NE(store, nullptr) << error;
    return store ? store->GetInt(key, -1) : -1;
  }

  std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string save_;
};

TEST_F(SaveSafetyTest, AFullDiskIsReportedAndWhatItHeldIsSavedOnceThereIsRoom) {
  const Outcome o = Script(
      "press /Ui/AddFive\n"
      "frames 1\n"
      "store disk full\n"
      "press /Ui/AddFive\n"
      "frames 3\n"
      "get /Counter TapCounter.count\n"
      "store disk ok\n"
      "frames 1\n",
      save_);
  EXPECT_EQ(o.status, 0) << o.err;
  // Three frames run on the full disk, yet there is one failing line: the trouble is reported when
  // it starts, not on each frame. The other two lines are the answer to get and the recovery.
  ASSERT_EQ(o.lines.size(), 3u);
  // The frame after the disk filled says so, on a line of its own.
  EXPECT_EQ(o.lines[0]["line"], 5);
  EXPECT_EQ(o.lines[0]["save"], "failing");
  EXPECT_EQ(o.lines[0]["reason"], "progress is not being saved: the disk is full");
  // The game plays on from memory.
  EXPECT_EQ(o.lines[1]["value"], 10);
  EXPECT_EQ(o.lines[2]["line"], 8);
  EXPECT_EQ(o.lines[2]["save"], "ok");
  EXPECT_NE(o.err.find("line 5: progress is not being saved: the disk is full"),
            std::string::npos);
  // Everything earned while the disk was full reached the save.
  EXPECT_EQ(SavedInt("taps"), 10);
}

TEST_F(SaveSafetyTest, ADiskStillFullAtTheEndFailsTheRun) {
  const Outcome o = Script("press /Ui/AddFive\nframes 1\nstore disk full\npress /Ui/AddFive\n"
                           "frames 1\n",
                           save_);
  EXPECT_EQ(o.status, 3);
  ASSERT_FALSE(o.lines.empty());
  EXPECT_EQ(o.lines.back()["save"], "unsaved");
  EXPECT_NE(o.err.find("the latest progress is lost"), std::string::npos);
  // Room is made again before the save is opened for checking. It holds 5, the press committed by
  // the first frame; the second press never reached the disk.
  SqliteFaultVfs::SetDiskFull(false);
  EXPECT_EQ(SavedInt("taps"), 5);
}

TEST_F(SaveSafetyTest, ASecondGameOnTheSaveIsRefusedAndTouchesNothing) {
  std::string error;
  // This session stays alive while the script below runs, so the refusal has to work between two
  // games in one process too.
  auto first = GameSession::Create(Options(save_), types_, error);
  ASSERT_NE(first, nullptr) << error;
  first->store().SetInt("taps", 7);
  first->store().Commit();
  // Taken after the commit, so any byte that differs later was written by the second game.
  const std::string before = Bytes(save_);

  const Outcome second = Script("store set taps int 99\n", save_);
  EXPECT_EQ(second.status, 2);
  ASSERT_EQ(second.lines.size(), 1u);
  EXPECT_EQ(second.lines[0]["error"],
            "the save '" + save_ + "' is in use by another Dulcora game; stop that one first");
  EXPECT_EQ(Bytes(save_), before);

  // Once the first game is gone the save is free again.
  first.reset();
  EXPECT_EQ(Script("store set taps int 8\n", save_).status, 0);
  EXPECT_EQ(SavedInt("taps"), 8);
}

TEST_F(SaveSafetyTest, ARefusedFileGetsNoLockFileBesideIt) {
  const std::string notASave = (dir_ / "notes.txt").string();
  std::ofstream(notASave) << "not a save at all";
  const Outcome o = Script("store get taps\n", notASave);
  EXPECT_EQ(o.status, 2);
  // The lock file is named after the save with .lock added; a mistyped path must not leave one
  // beside a file that is no save.
  EXPECT_FALSE(fs::exists(notASave + ".lock"));
  EXPECT_EQ(Bytes(notASave), "not a save at all");
}

TEST_F(SaveSafetyTest, BytesThatAreNotTextNeverStopTheDriver) {
  const Outcome o = Script(
      "store set k string bad \xff\xfe bytes\n"
      "store get k\n"
      "store dump\n"
      "get /\xff x.y\n",
      save_);
  EXPECT_EQ(o.status, 2);  // the last line names no object
  // A successful store set prints nothing, so the three lines answer the get, the dump and the
  // failing last line.
  ASSERT_EQ(o.lines.size(), 3u);
  // Each byte that is not valid UTF-8 is shown as U+FFFD, which is EF BF BD in UTF-8, so two bad
  // bytes give two marks. Only the output is changed this way, as the end of this test shows.
  EXPECT_EQ(o.lines[0]["value"]["value"], "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes");
  EXPECT_EQ(o.lines[1]["value"]["k"]["value"], "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes");
  EXPECT_EQ(o.lines[2]["line"], 4);
  EXPECT_TRUE(o.lines[2].contains("error"));
  // The save keeps the bytes as they were given.
  std::string error;
  auto store = SqliteStore::Open(save_, error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(store->GetString("k"), "bad \xff\xfe bytes");
}

TEST_F(SaveSafetyTest, EveryQueryIsSafeAsTheFirstLine) {
  const char* firsts[] = {"position /Counter", "text /Ui/CounterLabel", "shown /Counter",
                          "drawn /Counter",    "fill /Ui/AddFive",      "sprite /Ui/AddFive",
                          "color /Ui/AddFive", "interactable /Ui/AddFive", "timescale",
                          "sound /Counter",    "anim /Counter",         "get /Counter TapCounter.count"};
  for (const char* first : firsts) {
    SCOPED_TRACE(first);
    // A new driver for each query means that no earlier line has run a frame or prepared anything
    // the query might lean on. Whether it answers with a value or an error is left open; it must
    // give exactly one line.
    const Outcome o = Script(std::string(first) + "\n", "");
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_EQ(o.lines[0]["line"], 1);
  }
}

TEST_F(SaveSafetyTest, ABadSceneLeavesNoSaveBehind) {
  const fs::path scene = dir_ / "scene.json";
  std::ofstream(scene) << "{\"format\":1,\"objects\":[],\n \"comment\":1e999}";
  SessionOptions s = Options(save_);
  s.scenePath = scene.string();
  std::string error;
  EXPECT_EQ(GameSession::Create(s, types_, error), nullptr);
  EXPECT_EQ(error, scene.string() + ":2:16: number overflow parsing '1e999'");
  EXPECT_FALSE(fs::exists(save_));
  EXPECT_FALSE(fs::exists(save_ + ".lock"));
}

// The real program on a pipe, as a tool would drive it.
class Driver {
 public:
  // Starts the program named by args[0] with its standard input and output joined to two pipes.
  // Index 0 of a pipe is its read end and 1 its write end, so the child gets in[0] and out[1], and
  // this side keeps the other two.
  explicit Driver(const std::vector<std::string>& args) {
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // If the child kept the write end of its own input, it would never see that input end.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // This side has just closed its copies of the child's ends; with out[1] still open here, Ask
    // would wait forever once the child had died.
    to_ = ::fdopen(in[1], "w");
    from_ = ::fdopen(out[0], "r");
  }
  ~Driver() {
    // Kill sets pid_ back to 0, so a test that already stopped the program does not signal that
    // process number again.
    if (pid_ > 0) Kill();
    std::fclose(to_);
    std::fclose(from_);
  }
  // Sends lines and waits for the next output line.
  std::string Ask(const std::string& lines) {
    std::fputs(lines.c_str(), to_);
    // Output to a pipe is buffered, so without the flush the program might not see the lines while
    // Ask waits for its answer. The lines sent must cause at least one line of output, or the wait
    // does not end.
    std::fflush(to_);
    char buffer[4096];
    return std::fgets(buffer, sizeof buffer, from_) != nullptr ? buffer : "";
  }
  int Kill() {
    ::kill(pid_, SIGKILL);
    // SIGKILL cannot be caught, so the program gets no chance to save on its way out. Waiting
    // clears up the dead process and yields the raw status that WIFSIGNALED reads.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    return status;
  }

 private:
  pid_t pid_ = 0;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

TEST_F(SaveSafetyTest, AFramesChangesAreInTheSaveBeforeTheNextFrame) {
  const std::string example = ExampleProgram();
  if (example.empty()) GTEST_SKIP() << "neither DULCORA_EXAMPLE_BIN nor DULCORA_BIN names a program";
  const char* bin = example.c_str();
  Driver driver({bin, "script", "--scene", ExampleScene(), "--save", save_, "-"});
  // A credit, one frame, then a query that answers once the frame is over.
  const std::string answer = driver.Ask("press /Ui/AddFive\npress /Ui/AddFive\nframes 1\nclock\n");
  ASSERT_NE(answer.find("\"cmd\":\"clock\""), std::string::npos) << answer;
  // The answer to clock proves that the frame is over, so what the save holds now was written by
  // the frame itself and not by an orderly exit. Two presses of 5 make 10.
  const int status = driver.Kill();
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(SavedInt("taps"), 10);
}

TEST_F(SaveSafetyTest, ASecondProgramOnTheSaveExitsWithoutTouchingIt) {
  const std::string example = ExampleProgram();
  if (example.empty()) GTEST_SKIP() << "neither DULCORA_EXAMPLE_BIN nor DULCORA_BIN names a program";
  const char* bin = example.c_str();
  Driver first({bin, "script", "--scene", ExampleScene(), "--save", save_, "-"});
  ASSERT_NE(first.Ask("press /Ui/AddFive\nframes 1\nclock\n").find("clock"), std::string::npos);
  const std::string before = Bytes(save_);
  const std::string command = std::string(bin) + " script --scene " + ExampleScene() + " --save " +
                              save_ + " - >/dev/null 2>&1 <<'EOF'\nstore set taps int 1\nEOF";
  // The shell feeds the script to the program's standard input, which the lone dash selects. The
  // call returns a wait status, so the exit code has to be taken out of it.
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(Bytes(save_), before);
  first.Kill();
  // The 5 comes from the first program's only press; a 1 would mean that the second one had
  // written to the save.
  EXPECT_EQ(SavedInt("taps"), 5);
}

}  // namespace
}  // namespace dulcora
