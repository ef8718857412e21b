/*
 * Play and Stop set the flag, then touch the owning object.
 */
#include "host/VideoPlayer.h"

#include "host/GameObject.h"

namespace dulcora {

void VideoPlayer::Play() {
  playing_ = true;
  gameObject().Touch();
}

void VideoPlayer::Stop() {
  playing_ = false;
  gameObject().Touch();
}

}  // namespace dulcora
