#include "monetisation/MAXReward.h"

namespace dulcora {

void MAXReward::ShowInterstitial() {}

}  // namespace dulcora
