/*
 * Writes a session to a file as one JSON object per line, for a replay to follow. Open() writes
 * the header with the starting state and must succeed before the other calls, which rely on
 * session_ and every_. Inputs, clock changes and outside results are then stamped with frame_,
 * which FramePlayed() advances, so a line stands after the frame whose number it bears. Checksums
 * along the way and at the end let a replay be compared with the run.
 */
#include "app/Recorder.h"

#include <cmath>

#include "app/GameSession.h"
#include "app/Recording.h"
#include "app/StateChecksum.h"
#include "services/SystemClock.h"

namespace dulcora {
namespace {

// How far the session's clock may fall behind or run ahead of the machine's
// before it is set again (after a pause, a stall, a quit).
constexpr double kClockSlackSeconds = 1.0;

}  // namespace

bool Recorder::Open(const std::string& path, GameSession& session, int checksumEvery,
                    std::string& error) {
  // SyncClock() sets this clock and records each change, so a session without one is refused
  // before the file is touched.
  if (session.manualClock() == nullptr) {
    error = "a recorded session needs a clock of its own";
    return false;
  }
  out_.open(path, std::ios::out | std::ios::trunc);
  if (!out_) {
    error = "cannot write the recording " + path;
    return false;
  }
  session_ = &session;
  // Zero or a negative interval becomes 60, which also keeps the modulo in FramePlayed() from
  // dividing by zero.
  every_ = checksumEvery > 0 ? checksumEvery : 60;
  const SessionOptions& o = session.options();
  // Secrets are masked in the dump; the replay runs with its own.
  const Json all = o.settings.Dump();
  Json settings = Json::object();
  // Masked values are left out altogether, or a replay would take "***" for a real setting.
  for (const auto& [key, value] : all.items())
    if (value != "***") settings[key] = value;
  Write({{"format", Recording::kFormat},
         {"version", Recording::kVersion},
         {"scene", o.scenePath},
         {"culture", session.culture().Name()},
         {"seed", o.seed},
         {"clock", DateTime::FormatIso(session.clock().Now())},
         {"fps", o.timing.frameRate},
         {"physicsHz", o.timing.physicsRate},
         {"checksumEvery", every_},
         {"settings", settings},
         {"store", Recording::StoreJson(session.store())},
         {"records", Recording::RecordsJson(session.records())}});
  return true;
}

void Recorder::FramePlayed() {
  ++frame_;
  // With every_ at 60, checksums are written when frame_ reaches 60, 120, 180 and so on.
  if (frame_ % static_cast<std::uint64_t>(every_) == 0)
    Write({{"frame", frame_}, {"checksum", Checksum()}});
}

void Recorder::SyncClock() {
  ManualClock* clock = session_->manualClock();
  const DateTime wall = SystemClock().Now();
  // A drift of 0.6 s either way is left alone; 1.5 s sets the clock and writes the new time, so
  // that a replay can make the same jump at the same frame.
  if (std::fabs(wall.SecondsSince(clock->Now())) <= kClockSlackSeconds) return;
  clock->Set(wall);
  Write({{"frame", frame_}, {"clock", DateTime::FormatIso(wall)}});
}

void Recorder::Input(const InputCommand& input) {
  switch (input.kind) {
    case InputCommand::Kind::Tap:
      return Write({{"frame", frame_}, {"tap", input.object}});
    case InputCommand::Kind::Press:
      return Write({{"frame", frame_}, {"press", input.object}});
    case InputCommand::Kind::Touch:
      return Write({{"frame", frame_}, {"touches", Recording::TouchesJson(input.touches)}});
  }
}

void Recorder::Viewport(Vec2 size) {
  Write({{"frame", frame_}, {"viewport", {size.x, size.y}}});
}

void Recorder::Pause(bool paused) {
  Write({{"frame", frame_}, {"pause", paused}});
}

void Recorder::Quit() {
  Write({{"frame", frame_}, {"quit", true}});
}

void Recorder::Restart() {
  Write({{"frame", frame_}, {"restart", true}});
}

void Recorder::Language(const std::string& language) {
  Write({{"frame", frame_}, {"language", language}});
}

void Recorder::Purchase(bool confirm) {
  Write({{"frame", frame_}, {"purchase", confirm ? "confirm" : "cancel"}});
}

void Recorder::AdClosed(bool rewarded) {
  Write({{"frame", frame_}, {"adClosed", rewarded}});
}

// The whole result is kept, failures included, so a replay has the answer without asking the
// network.
void Recorder::Http(const HttpResult& r) {
  Write({{"frame", frame_},
         {"http", {{"ok", r.ok}, {"status", r.status}, {"body", r.body}, {"error", r.error}}}});
}

void Recorder::NotificationReceived(int id) {
  Write({{"frame", frame_}, {"notification", id}});
}

void Recorder::NotificationsDue() {
  Write({{"frame", frame_}, {"due", true}});
}

void Recorder::End() {
  // A second call writes nothing, so the recording has a single end line.
  if (ended_) return;
  ended_ = true;
  Write({{"frame", frame_}, {"end", Checksum()}});
}

std::string Recorder::Checksum() const {
  return StateChecksum::Text(StateChecksum::Of(session_->host(), session_->store()));
}

// The dump is compact, which keeps each object on one line, and invalid UTF-8, as a response body
// may hold, is replaced instead of throwing.
void Recorder::Write(Json line) {
  // A line at a time, so that a recording of a run that crashed still holds
  // everything up to the crash.
  out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
  out_.flush();
}

}  // namespace dulcora
