#pragma once
#include "host/Component.h"

namespace dulcora {

// The rewarded-video flow. Only the interstitial hook that the windows call
// is here so far; monetisation completes this class.
class MAXReward : public Component {
  DULCORA_COMPONENT(MAXReward)
 public:
  // Called when a window opens or closes. No interstitial is ever shown, so
  // it returns at once; it needs no instance.
  static void ShowInterstitial();
};

}  // namespace dulcora
