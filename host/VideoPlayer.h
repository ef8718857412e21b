#pragma once
#include <string>

#include "host/Component.h"

namespace dulcora {

// A video player surface; the client shows the clip while it plays.
class VideoPlayer final : public Component {
  DULCORA_COMPONENT(VideoPlayer)
 public:
  void Fields(FieldVisitor& f) override {
    f("clip", clip);
    f("isLooping", isLooping);
  }
  void Ops(OpBinder& b) override {
    b("Play", &VideoPlayer::Play);
    b("Stop", &VideoPlayer::Stop);
  }
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }

  std::string clip;
  bool isLooping = false;

 private:
  bool playing_ = false;
};

}  // namespace dulcora
