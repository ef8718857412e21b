/*
 * Declares a component that tracks the playback state of one sound. Play and PlayOneShot mark it
 * playing and restart a countdown from clipLength, which OnFrame runs down until the sound counts
 * as finished.
 */
#pragma once
#include <string>

#include "host/Component.h"

namespace dulcora {

// A sound source: the client plays the clips; the host keeps what was played.
class SoundSource final : public Component {
  DULCORA_COMPONENT(SoundSource)
 public:
  void Fields(FieldVisitor& f) override {
    f("clip", clip);
    f("clipLength", clipLength);
    f("mute", mute);
    f("volume", volume);
    f("loop", loop);
    f("playOnCreate", playOnCreate);
  }
  void Ops(OpBinder& b) override {
    b("Play", &SoundSource::Play);
    b("Stop", &SoundSource::Stop);
  }
  void OnCreate() override {
    if (playOnCreate) Play();
  }
  void OnFrame(float dt) override;
  void Play();
  void PlayOneShot(const std::string& oneShot);
  void Stop();
  void SetMute(bool on);
  void SetClip(std::string name);
  bool isPlaying() const { return playing_; }
  const std::string& lastPlayed() const { return lastPlayed_; }
  int playCount() const { return plays_; }

  std::string clip;
  float clipLength = 1.0f;
  bool mute = false;
  float volume = 1.0f;
  bool loop = false;
  bool playOnCreate = false;

 private:
  bool playing_ = false;
  // Seconds until the current sound ends. It is not counted down while loop is set, so a looping
  // sound plays until Stop.
  float left_ = 0.0f;
  std::string lastPlayed_;
  // Rises with every play, so repeats of the same clip can be told apart.
  int plays_ = 0;
};

}  // namespace dulcora
