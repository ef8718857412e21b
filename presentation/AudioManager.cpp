#include "presentation/AudioManager.h"

#include "host/GameObject.h"
#include "host/GameObject.h"
#include "host/SoundSource.h"

namespace dulcora {

void AudioManager::Fields(FieldVisitor& f) {
  f("clips", clips);
  f("_audioSource", _audioSource);
}

void AudioManager::Ops(OpBinder& b) {
  b("PlayAudio", &AudioManager::PlayAudio);
}

void AudioManager::OnSceneStart() {
  _audioSource = GetComponent<SoundSource>();
}

void AudioManager::PlayAudio(int clipID) {
  // A window shown and sounded in the same moment calls before this object's
  // scene start has run; the source is on this object either way.
  if (!_audioSource) _audioSource = GetComponent<SoundSource>();
  SoundSource* source = _audioSource.get();
  if (source == nullptr || clipID < 0 || static_cast<std::size_t>(clipID) >= clips.size()) return;
  source->SetClip(clips[static_cast<std::size_t>(clipID)]);
  source->Play();
}

}  // namespace dulcora
