#pragma once
#include "host/Component.h"

namespace dulcora {

// A particle effect: the client draws it; the game plays it and sets its rate.
class ParticleSystem final : public Component {
  DULCORA_COMPONENT(ParticleSystem)
 public:
  void Fields(FieldVisitor& f) override {
    f("emissionRate", emissionRate);
    f("playOnCreate", playOnCreate);
    f("looping", looping);
  }
  void Ops(OpBinder& b) override {
    b("Play", &ParticleSystem::Play);
    b("Stop", &ParticleSystem::Stop);
  }
  void OnCreate() override {
    if (playOnCreate) Play();
  }
  void Play();
  void Stop();
  void SetEmissionRate(float rate);
  bool isPlaying() const { return playing_; }
  int playCount() const { return plays_; }

  float emissionRate = 10.0f;
  bool playOnCreate = false;
  bool looping = false;

 private:
  bool playing_ = false;
  int plays_ = 0;
};

}  // namespace dulcora
