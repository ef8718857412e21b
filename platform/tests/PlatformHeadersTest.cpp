// Every platform header stands on its own and together with the others.
#include "platform/Analytics.h"
#include "platform/Clock.h"
#include "platform/Culture.h"
#include "platform/Http.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Notifications.h"
#include "platform/Purchases.h"
#include "platform/Random.h"
#include "platform/RewardedAds.h"
#include "platform/Store.h"
#include "platform/UrlOpener.h"

#include <gtest/gtest.h>

namespace dulcora {
namespace {

TEST(PlatformHeaders, RewardedAdEventsHaveNames) {
  EXPECT_STREQ(RewardedAdEventName(RewardedAdEvent::FailedToDisplay), "failed-to-display");
  EXPECT_STREQ(RewardedAdEventName(RewardedAdEvent::RevenuePaid), "revenue-paid");
}

}  // namespace
}  // namespace dulcora
