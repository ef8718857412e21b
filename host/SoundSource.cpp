#include "host/SoundSource.h"

#include "host/GameObject.h"
#include "host/Host.h"

namespace dulcora {

void SoundSource::Play() {
  PlayOneShot(clip);
}

void SoundSource::PlayOneShot(const std::string& oneShot) {
  lastPlayed_ = oneShot;
  playing_ = true;
  left_ = clipLength;
  ++plays_;
  gameObject().Touch();
}

void SoundSource::Stop() {
  playing_ = false;
  gameObject().Touch();
}

void SoundSource::SetMute(bool on) {
  mute = on;
  gameObject().Touch();
}

void SoundSource::SetClip(std::string name) {
  clip = std::move(name);
}

void SoundSource::OnFrame(float) {
  // Clips run on the real clock, as audio does, not in scaled game time.
  if (!playing_ || loop) return;
  left_ -= 1.0f / static_cast<float>(host().timing().frameRate);
  if (left_ <= 0.0f) {
    playing_ = false;
    gameObject().Touch();
  }
}

}  // namespace dulcora
