// The return reminder: 3 hours after the first start, 23 hours after every
// later one, a schedule that outlives the process, and the log entry of a
// notification that arrives while the game runs.
#include "analytics/PushNatification.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analytics/AnalyticsComponents.h"
#include "core/tests/EconomyScene.h"
#include "services/LocalNotificationService.h"
#include "services/ManualClock.h"

namespace dulcora {
namespace {

constexpr const char* kPushScene = R"({"objects": [
  {"name": "Reminder", "components": [{"type": "PushNatification"}]}]})";

class PushNatificationTest : public EconomyScene {
 protected:
  PushNatificationTest() { RegisterAnalyticsComponents(types); }
  // The service must outlive the run that listens to it.
  ~PushNatificationTest() override {
    host.reset();
    app.reset();
  }
  // The same service for every run, as the device keeps it; it is not told
  // about new runs, so each run has to leave it by itself.
  void AddServices(Services& s) override { s.notifications = &notifications; }

  float PushTime() { return Get<PushNatification>("/Reminder")._pushTime; }
  // "id channel fire-time title | text | small icon | large icon"
  static std::vector<std::string> Describe(const std::vector<ScheduledNotification>& all) {
    std::vector<std::string> out;
    for (const ScheduledNotification& s : all) {
      const Notification& n = s.notification;
      out.push_back(std::to_string(s.id) + " " + s.channelId + " " +
                    DateTime::FormatIso(n.fireTime) + " " + n.title + " | " + n.text + " | " +
                    n.smallIcon + " | " + n.largeIcon);
    }
    return out;
  }
  static std::string Reminder(int id, const char* fireTime) {
    return std::to_string(id) + " 1001 " + fireTime +
           " We have prepared a gift for you! | Visit your store to get a cool gift. | "
           "game_small_icon | game_large_icon";
  }

  LocalNotificationService notifications{&store};
};

TEST_F(PushNatificationTest, FirstRunInThreeHoursEveryLaterStartInTwentyThree) {
  Run(kPushScene);
  EXPECT_EQ(PushTime(), 3.0f);
  EXPECT_TRUE(store.HasKey("PushTime"));
  EXPECT_EQ(store.GetInt("PushTime"), 1);
  EXPECT_EQ(Describe(notifications.Scheduled()),
            std::vector<std::string>{Reminder(1, "2026-12-23T13:00:00")});

  // The second start at 14:00 the same day; the first reminder stays.
  clock.Set(DateTime::FromCivil(2026, 12, 23, 14, 0, 0));
  Restart();
  EXPECT_EQ(PushTime(), 23.0f);
  // A scene load in the same run is a scene start too.
  clock.Set(DateTime::FromCivil(2026, 12, 23, 15, 30, 0));
  Reload();
  EXPECT_EQ(PushTime(), 23.0f);
  const std::vector<std::string> all = {Reminder(1, "2026-12-23T13:00:00"),
                                        Reminder(2, "2026-12-24T13:00:00"),
                                        Reminder(3, "2026-12-24T14:30:00")};
  EXPECT_EQ(Describe(notifications.Scheduled()), all);

  // Another process on the same save finds the same schedule.
  LocalNotificationService reopened(&store);
  EXPECT_EQ(reopened.LoadError(), "");
  EXPECT_EQ(Describe(reopened.Scheduled()), all);
}

TEST_F(PushNatificationTest, TheChannelIsRegisteredWithTheGamesSettings) {
  Run(kPushScene);
  ASSERT_EQ(notifications.Channels().size(), 1u);
  const NotificationChannel& c = notifications.Channels().front();
  EXPECT_EQ(c.id, "1001");
  EXPECT_EQ(c.name, "Dulcora");
  EXPECT_EQ(c.description, "Generic notifications");
  EXPECT_EQ(c.importance, 3);
  EXPECT_FALSE(c.canBypassDnd);
  EXPECT_FALSE(c.canShowBadge);
  EXPECT_FALSE(c.enableLights);
  EXPECT_FALSE(c.enableVibration);
  EXPECT_EQ(c.lockScreenVisibility, 0);
}

TEST_F(PushNatificationTest, ANotificationArrivingWhileTheGameRunsIsLoggedOnce) {
  const auto entry = [](int id) {
    return "Notification received : " + std::to_string(id) +
           "\n\n Notification received: \n .Title: We have prepared a gift for you!\n .Body: "
           "Visit your store to get a cool gift.\n .Channel: 1001";
  };
  Run(kPushScene);
  Reload();
  Reload();  // three scene starts, one logger
  Log();
  std::string why;
  ASSERT_TRUE(notifications.Receive(2, why)) << why;
  EXPECT_EQ(Log(), std::vector<std::string>{entry(2)});

  // A new run listens again, and the run before it no longer does.
  Restart();
  Log();
  ASSERT_TRUE(notifications.Receive(4, why)) << why;
  EXPECT_EQ(Log(), std::vector<std::string>{entry(4)});
}

}  // namespace
}  // namespace dulcora
