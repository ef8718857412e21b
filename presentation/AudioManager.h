#pragma once
#include <string>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class SoundSource;

// The sound-effect player of the windows and the shop lines: plays one of its
// clips on the sound source of its own object. The windows play clip 0 when
// they open or close and clip 1 when an upgrade or hire takes effect; a shop
// line plays clip 2 at every sale.
class AudioManager final : public Component {
  DULCORA_COMPONENT(AudioManager)
 public:
  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;

  // Replaces whatever the source was playing. A number without a clip plays
  // nothing.
  void PlayAudio(int clipID);

  std::vector<std::string> clips;
  Ref<SoundSource> _audioSource;
};

}  // namespace dulcora
