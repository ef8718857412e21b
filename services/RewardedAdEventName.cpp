/*
 * Turns a rewarded-ad event into a fixed text with static lifetime, so callers never free it.
 */
#include "platform/RewardedAds.h"

namespace dulcora {

const char* RewardedAdEventName(RewardedAdEvent event) {
  switch (event) {
    case RewardedAdEvent::Loaded:
      return "loaded";
    case RewardedAdEvent::LoadFailed:
      return "load-failed";
    case RewardedAdEvent::Displayed:
      return "displayed";
    case RewardedAdEvent::Clicked:
      return "clicked";
    case RewardedAdEvent::RevenuePaid:
      return "revenue-paid";
    case RewardedAdEvent::Hidden:
      return "hidden";
    case RewardedAdEvent::FailedToDisplay:
      return "failed-to-display";
  }
  // Reached only by a value outside the cases above, since each of them returns.
  return "unknown";
}

}  // namespace dulcora
