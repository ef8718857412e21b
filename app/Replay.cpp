/*
 * Plays a recording's lines on a fresh session and reports whether the state came out the same.
 * The first line builds and starts the session; each later line first runs the frames up to its
 * own number and is then applied, so the order of the lines is the order of events. Checksum lines
 * compare the session with the recording. Any failure is thrown as a Stop, which Run turns into a
 * message and an exit status.
 */
#include "app/Replay.h"

#include <fstream>
#include <memory>
#include <optional>
#include <ostream>

#include "app/GameSession.h"
#include "app/Recording.h"
#include "app/SceneSnapshot.h"
#include "app/StateChecksum.h"

namespace dulcora {
namespace {

// Thrown to end the replay from any depth; Run returns its status, 1 when the run differs and 2
// when the recording cannot be played. It is not a Json::exception, so the handlers in Start and
// Apply let it pass with its own message.
struct Stop {
  int status;
  std::string message;
};

// One recording played on a session of its own.
class Player {
 public:
  Player(const TypeRegistry& types, std::ostream& out) : types_(types), out_(out) {}

  void Start(const Json& start) {
    if (!start.is_object() || start.value("format", "") != Recording::kFormat)
      throw Stop{
          2, "not a recording (its first line names no " + std::string(Recording::kFormat) + ")"};
    if (start.value("version", 0) != Recording::kVersion)
      throw Stop{2, "a recording of another version (" + start.value("version", Json()).dump() +
                        "); this program plays version " + std::to_string(Recording::kVersion)};
    try {
      std::vector<std::string> overrides;
      // Each setting goes in as KEY=VALUE with the value in its JSON form: a key `rate` with the
      // number 60 gives "rate=60", and a text keeps its quotes.
      for (const auto& [key, value] : start.at("settings").items())
        overrides.push_back(key + "=" + value.dump());
      std::string error;
      auto settings = Settings::Load("", overrides, error);
      if (!settings) throw Stop{2, "its settings: " + error};
      SessionOptions o;
      o.settings = std::move(*settings);
      o.scenePath = start.at("scene").get<std::string>();
      o.culture = start.at("culture").get<std::string>();
      o.seed = start.at("seed").get<std::uint64_t>();
      o.timing.frameRate = start.at("fps").get<int>();
      o.timing.physicsRate = start.at("physicsHz").get<int>();
      o.clockStart = DateTime::ParseIso(start.at("clock").get<std::string>());
      if (!o.clockStart) throw Stop{2, "its clock is not an ISO 8601 date-time"};
      // The outside services behave as in play; the HTTP answers come from the recording.
      o.scripted = false;
      o.scriptedHttp = true;
      const Json store = start.at("store"), records = start.at("records");
      // Captured by copy, so the callback does not depend on the parsed line staying alive. The
      // records are filled only if the store was, and the first failure's reason is the one left
      // in `why`.
      o.prepareStore = [store, records](Store& into, HostRecords& hostRecords, std::string& why) {
        return Recording::FillStore(store, into, why) &&
               Recording::FillRecords(records, hostRecords, why);
      };
      session_ = GameSession::Create(std::move(o), types_, error);
      if (!session_) throw Stop{2, error};
    } catch (const Json::exception& e) {
      throw Stop{2, std::string("its first line: ") + e.what()};
    }
    if (const auto errors = session_->Start(); !errors.empty()) throw Stop{2, errors.front()};
    snapshot_.Delta(session_->host());
  }

  // Applies one line after running the frames before it.
  void Apply(const Json& line) {
    if (!line.is_object() || !line.contains("frame") || !line["frame"].is_number_unsigned())
      throw Stop{2, "a line without its frame"};
    const std::uint64_t frame = line["frame"].get<std::uint64_t>();
    // Frames cannot be taken back, so line numbers may repeat but not fall. With 60 frames played,
    // a line for 90 runs 30 more and is then applied, a second line for 90 runs none, and a line
    // for 89 is refused.
    if (frame < played_)
      throw Stop{2, "a line for frame " + std::to_string(frame) + " after frame " +
                        std::to_string(played_)};
    while (played_ < frame) {
      if (!session_->live()) throw Stop{1, Differs(played_, "frames went on after the game quit")};
      session_->Frame();
      ++played_;
      snapshot_.Delta(session_->host());
    }
    // A missing field or a wrong type inside a line surfaces as a JSON exception, which is given
    // its frame here and ends the replay with status 2.
    try {
      ApplyAtFrame(line);
    } catch (const Json::exception& e) {
      throw Stop{2, "frame " + std::to_string(frame) + ": " + e.what()};
    }
  }

  // Differences have already thrown by now, so what is left is to tell a recording with its end
  // line from one that was cut short; both count as reproduced.
  int Finish() {
    if (!ended_) {
      out_ << "dulcora: the run was reproduced up to frame " << played_
           << " (the recording ends there without its last line)\n";
      return 0;
    }
    out_ << "dulcora: the run was reproduced: " << played_ << " frames, state " << endChecksum_
         << "\n";
    return 0;
  }

 private:
  std::string Differs(std::uint64_t frame, const std::string& what) const {
    return "the run differs from frame " + std::to_string(frame) + ": " + what;
  }

  // Covers the host and the store together, so a difference in saved values counts as much as one
  // in the scene.
  std::string Checksum() const {
    return StateChecksum::Text(StateChecksum::Of(session_->host(), session_->store()));
  }

  // The frame reported is that of the checksum line, not of the cause: if the check at 60 agreed
  // and the one at 120 does not, the runs parted somewhere after the check at 60.
  void Check(const std::string& recorded) {
    const std::string replayed = Checksum();
    if (replayed != recorded)
      throw Stop{1, Differs(played_, "state " + replayed + ", recorded " + recorded)};
  }

  // The first key that matches decides what the line does and the rest of the line is ignored, so
  // the order of these tests matters only for a line with several of the keys.
  void ApplyAtFrame(const Json& line) {
    Host& host = session_->host();
    std::string why;
    if (line.contains("checksum")) return Check(line["checksum"].get<std::string>());
    if (line.contains("end")) {
      Check(line["end"].get<std::string>());
      ended_ = true;
      endChecksum_ = line["end"].get<std::string>();
      return;
    }
    if (line.contains("clock")) {
      const auto t = DateTime::ParseIso(line["clock"].get<std::string>());
      if (!t) throw Stop{2, "a clock line without an ISO 8601 date-time"};
      // The session's clock is set from the recording, not from the machine, so time-dependent
      // code sees the recorded time.
      session_->manualClock()->Set(*t);
      return;
    }
    if (line.contains("tap") || line.contains("press")) {
      const bool tap = line.contains("tap");
      host.QueueInput({.kind = tap ? InputCommand::Kind::Tap : InputCommand::Kind::Press,
                       .object = line[tap ? "tap" : "press"].get<std::uint64_t>()});
      return;
    }
    if (line.contains("touches")) {
      auto touches = Recording::TouchesFrom(line["touches"]);
      if (!touches) throw Stop{2, "touches that are not {phase, x, y, dx, dy}"};
      // Queued like taps and presses, so the input is there for the frames run after this line.
      host.QueueInput({.kind = InputCommand::Kind::Touch, .touches = std::move(*touches)});
      return;
    }
    if (line.contains("viewport")) {
      viewport_ = Vec2{line["viewport"].at(0).get<float>(), line["viewport"].at(1).get<float>()};
      host.SetScreenSize(*viewport_);
      return;
    }
    if (line.contains("pause")) return session_->Pause(line["pause"].get<bool>());
    if (line.contains("quit")) return session_->Quit();
    if (line.contains("restart")) {
      if (const auto errors = session_->Restart(); !errors.empty()) throw Stop{2, errors.front()};
      // The size is set again on the host as it is after the restart, fetched anew instead of
      // through the reference taken above. The snapshot is reset too, so its next delta does not
      // build on the earlier run.
      if (viewport_) session_->host().SetScreenSize(*viewport_);
      snapshot_.Reset();
      snapshot_.Delta(session_->host());
      return;
    }
    if (line.contains("language")) {
      // The reason in `why` is dropped here and in the branches below; a request that fails here
      // but went through in the recorded run can show only in a later checksum.
      session_->ChooseLanguage(line["language"].get<std::string>(), why);
      return;
    }
    if (line.contains("purchase")) {
      if (line["purchase"] == "confirm")
        session_->purchases().ConfirmPending(why);
      else
        session_->purchases().CancelPending(why);
      return;
    }
    if (line.contains("adClosed")) {
      session_->ads().FinishShowing(line["adClosed"].get<bool>(), why);
      return;
    }
    if (line.contains("http")) {
      const Json& r = line["http"];
      // All four fields are required: at() throws when one is missing, and Apply reports the
      // frame.
      session_->scriptedHttp()->Respond({.ok = r.at("ok").get<bool>(),
                                         .status = r.at("status").get<long>(),
                                         .body = r.at("body").get<std::string>(),
                                         .error = r.at("error").get<std::string>()});
      return;
    }
    if (line.contains("notification")) {
      session_->notifications().Receive(line["notification"].get<int>(), why);
      return;
    }
    if (line.contains("due")) {
      // Uses the replayed clock, so a clock line for the same frame counts only if it stands
      // earlier in the file.
      session_->notifications().DueBy(session_->clock().Now());
      return;
    }
    throw Stop{2, "frame " + std::to_string(played_) + ": an unknown line " + line.dump()};
  }

  const TypeRegistry& types_;
  std::ostream& out_;
  std::unique_ptr<GameSession> session_;
  SceneSnapshot snapshot_;
  // Empty until the first viewport line; kept so that a restart can put the size back.
  std::optional<Vec2> viewport_;
  // Runs on across restarts, as the recorded frame numbers do.
  std::uint64_t played_ = 0;
  bool ended_ = false;
  std::string endChecksum_;
};

}  // namespace

int Replay::Run(const std::string& path, const TypeRegistry& types, std::ostream& out,
                std::ostream& err) {
  std::ifstream in(path);
  if (!in) {
    err << "dulcora: cannot open the recording " << path << "\n";
    return 2;
  }
  Player player(types, out);
  std::string text;
  int number = 0;
  try {
    while (std::getline(in, text)) {
      ++number;
      if (text.empty()) continue;
      // With exceptions turned off, bad text gives a discarded value, which becomes a Stop that
      // names the line.
      const Json line = Json::parse(text, nullptr, false);
      if (line.is_discarded()) throw Stop{2, "not JSON"};
      if (number == 1)
        player.Start(line);
      else
        player.Apply(line);
    }
    if (number == 0) throw Stop{2, "the recording is empty"};
    return player.Finish();
  } catch (const Stop& stop) {
    // A difference is a result and goes to `out`; a recording that cannot be played is an error
    // and goes to `err` with the file and line, blank lines counted.
    if (stop.status == 1) {
      out << "dulcora: " << stop.message << "\n";
    } else {
      err << "dulcora: " << path << ":" << number << ": " << stop.message << "\n";
    }
    return stop.status;
  }
}

}  // namespace dulcora
