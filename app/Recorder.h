#pragma once
#include <cstdint>
#include <fstream>
#include <string>

#include "host/Field.h"
#include "host/InputCommand.h"

namespace dulcora {

class GameSession;
struct HttpResult;

// Writes a play session down as it happens, so that `dulcora replay` can
// play it again headless: how the run started (scene, culture, seed, clock,
// settings and the saved state), then every input and outside answer with
// the frame it applies at, and a checksum of the state every few frames.
// The file is JSON lines; see docs/driver.md.
class Recorder {
 public:
  // Opens the file and writes the start; false with the reason when it
  // cannot. Call before the session starts its scene.
  bool Open(const std::string& path, GameSession& session, int checksumEvery, std::string& error);
  bool open() const { return out_.is_open(); }

  // The frames played so far, across the runs of the session.
  std::uint64_t frame() const { return frame_; }

  // After each frame the session ran.
  void FramePlayed();
  // Before each round of the loop: keeps the session's clock within a second
  // of the machine's, writing down every jump.
  void SyncClock();

  void Input(const InputCommand& input);
  void Viewport(Vec2 size);
  void Pause(bool paused);
  void Quit();
  void Restart();
  void Language(const std::string& language);
  void Purchase(bool confirm);
  void AdClosed(bool rewarded);
  void Http(const HttpResult& result);
  void NotificationReceived(int id);
  void NotificationsDue();
  // The last line: the frame count and the final checksum.
  void End();

 private:
  void Write(Json line);
  std::string Checksum() const;

  std::ofstream out_;
  GameSession* session_ = nullptr;
  int every_ = 60;
  std::uint64_t frame_ = 0;
  bool ended_ = false;
};

}  // namespace dulcora
