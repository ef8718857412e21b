/*
 * Exercises the notification service against a record store held in memory, so that what is saved
 * and when can be checked without a host. Most tests send reminders, take them out again by due
 * time or by id, and compare the ids that remain. Persistence is checked by building another
 * service over the same records and reading its schedule, since the records are the one thing the
 * two share. The records object is declared before the services that point at it, so it outlives
 * them.
 */
#include "services/LocalNotificationService.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace dulcora {
namespace {

// One hour in microseconds, 3,600,000,000. That is more than a 32-bit int holds, so the LL
// suffixes keep the multiplication in 64 bits.
constexpr std::int64_t kHour = 3600LL * 1000000LL;

// Host records in memory, counting the writes.
class MemoryRecords final : public HostRecords {
 public:
  // The transparent comparator std::less<> lets find() take a string_view directly, without
  // building a std::string for each lookup.
  std::map<std::string, std::string, std::less<>> records;
  int writes = 0;
  void SetRecord(std::string_view name, std::string_view text) override {
    // Saving under a name already present replaces the old text, and it still counts as a write.
    records[std::string(name)] = std::string(text);
    ++writes;
  }
  std::optional<std::string> GetRecord(std::string_view name) const override {
    const auto found = records.find(name);
    // An absent name gives nullopt, which a caller can tell apart from a record saved with empty
    // text.
    if (found == records.end()) return std::nullopt;
    return found->second;
  }
};

Notification Reminder(std::int64_t fireMicros, std::string title = "We have a gift!") {
  return Notification{std::move(title), "Visit your store.", "game_small_icon", "game_large_icon",
                      DateTime{fireMicros}};
}

std::vector<int> Ids(const std::vector<ScheduledNotification>& list) {
  std::vector<int> ids;
  for (const ScheduledNotification& s : list) ids.push_back(s.id);
  return ids;
}

TEST(LocalNotificationService, TheScheduleAndTheIdsOutliveTheRun) {
  MemoryRecords records;
  {
    LocalNotificationService first(&records);
    // The accented letters and the check mark must come back unchanged from the saved text, so
    // this title also tests the encoding round trip.
    EXPECT_EQ(first.Send(Reminder(13 * kHour, "Ünïcode ✓"), "1001"), 1);
    EXPECT_EQ(first.Send(Reminder(37 * kHour), "1001"), 2);
  }
  LocalNotificationService second(&records);
  EXPECT_EQ(second.LoadError(), "");
  const std::vector<ScheduledNotification> kept = second.Scheduled();
  // ASSERT rather than EXPECT: with fewer than two entries the indexing of kept[0] below would be
  // out of bounds.
  ASSERT_EQ(Ids(kept), (std::vector<int>{1, 2}));
  EXPECT_EQ(kept[0].channelId, "1001");
  EXPECT_EQ(kept[0].notification.title, "Ünïcode ✓");
  EXPECT_EQ(kept[0].notification.text, "Visit your store.");
  EXPECT_EQ(kept[0].notification.smallIcon, "game_small_icon");
  EXPECT_EQ(kept[0].notification.largeIcon, "game_large_icon");
  EXPECT_EQ(kept[0].notification.fireTime, DateTime{13 * kHour});

  // Ids continue, also once everything scheduled is gone.
  EXPECT_EQ(second.DueBy(DateTime{40 * kHour}).size(), 2u);
  LocalNotificationService third(&records);
  EXPECT_TRUE(third.Scheduled().empty());
  // The schedule is empty here, yet the id is 3 and not 1. The next id is therefore saved in its
  // own right and not worked out from the entries left.
  EXPECT_EQ(third.Send(Reminder(50 * kHour), "1001"), 3);
}

TEST(LocalNotificationService, DueByTakesWhatIsDueEarliestFirstAndSaves) {
  MemoryRecords records;
  LocalNotificationService service(&records);
  service.Send(Reminder(20 * kHour), "1001");  // id 1
  service.Send(Reminder(10 * kHour), "1001");  // id 2
  service.Send(Reminder(30 * kHour), "1001");  // id 3
  // Three sends have already written, so later checks compare with this count and do not assume
  // how many writes a send costs.
  const int writes = records.writes;

  // One microsecond before the earliest reminder, to pin the lower side of the boundary.
  EXPECT_TRUE(service.DueBy(DateTime{10 * kHour - 1}).empty());
  EXPECT_EQ(records.writes, writes);  // nothing changed, nothing written
  // The limit is inclusive: the reminder for hour 20 is due at exactly hour 20. The order follows
  // the fire time, so id 2 (hour 10) comes before id 1 (hour 20).
  EXPECT_EQ(Ids(service.DueBy(DateTime{20 * kHour})), (std::vector<int>{2, 1}));
  EXPECT_EQ(Ids(service.Scheduled()), std::vector<int>{3});
  EXPECT_EQ(Ids(LocalNotificationService(&records).Scheduled()), std::vector<int>{3});
}

TEST(LocalNotificationService, ReceiveHandsTheNotificationToTheHandlers) {
  MemoryRecords records;
  LocalNotificationService service(&records);
  const int id = service.Send(Reminder(3 * kHour), "1001");
  std::vector<std::string> heard;
  // Captured by reference, because the first handler is subscribed before the second one's token
  // exists. It is filled in below, before anything is received.
  int second = 0;
  service.SubscribeReceived([&](const ScheduledNotification& s) {
    heard.push_back("first " + std::to_string(s.id) + " " + s.channelId);
    // Removes the other handler in the middle of a delivery. The second handler must then stay
    // silent in this same round, which is why heard ends up with one line.
    service.UnsubscribeReceived(second);
  });
  second = service.SubscribeReceived(
      [&](const ScheduledNotification&) { heard.emplace_back("second"); });
  service.UnsubscribeReceived(999);  // unknown: harmless

  std::string reason;
  ASSERT_TRUE(service.Receive(id, reason)) << reason;
  EXPECT_EQ(heard, std::vector<std::string>{"first 1 1001"});
  EXPECT_TRUE(service.Scheduled().empty());
  EXPECT_TRUE(LocalNotificationService(&records).Scheduled().empty());

  // The first Receive took the entry out of the schedule, so the same id is now unknown and the
  // reason names it.
  EXPECT_FALSE(service.Receive(id, reason));
  EXPECT_EQ(reason, "no notification with id 1 is scheduled");

  heard.clear();
  service.Reset();
  // Reset dropped the handlers, so a notification received afterwards reaches nobody.
  service.Receive(service.Send(Reminder(0), "1001"), reason);
  EXPECT_TRUE(heard.empty());
}

TEST(LocalNotificationService, AnUnreadableRecordIsReportedAndKeptUntilTheNextSend) {
  // Each text breaks one expectation: JSON syntax, the root type, a missing list, another version,
  // the list's type, the type of nextId, an entry without its fields, and two entries sharing an
  // id.
  const char* const bad[] = {
      "not json",
      "[1,2]",
      R"({"version":1,"nextId":3})",
      R"({"version":2,"nextId":3,"scheduled":[]})",
      R"({"version":1,"nextId":3,"scheduled":{}})",
      R"({"version":1,"nextId":"3","scheduled":[]})",
      R"({"version":1,"nextId":3,"scheduled":[{"id":1}]})",
      R"({"version":1,"nextId":3,"scheduled":[
          {"id":1,"channelId":"a","title":"","text":"","smallIcon":"","largeIcon":"","fireTimeMicros":0},
          {"id":1,"channelId":"a","title":"","text":"","smallIcon":"","largeIcon":"","fireTimeMicros":0}]})",
  };
  for (const char* text : bad) {
    MemoryRecords records;
    records.records["notifications"] = text;
    LocalNotificationService service(&records);
    EXPECT_NE(service.LoadError(), "") << text;
    EXPECT_TRUE(service.Scheduled().empty()) << text;
    std::string reason;
    // Taking due entries, receiving an unknown id and registering a channel change nothing in the
    // schedule, so none of them may overwrite the unreadable text.
    service.DueBy(DateTime{100 * kHour});
    service.Receive(1, reason);
    service.RegisterChannel({.id = "1001"});
    EXPECT_EQ(records.records["notifications"], text);
    // The id is 1 although several of the texts say nextId 3: nothing from a rejected record is
    // carried over. This send also replaces the text with a readable one.
    EXPECT_EQ(service.Send(Reminder(kHour), "1001"), 1) << text;
    EXPECT_EQ(Ids(LocalNotificationService(&records).Scheduled()), std::vector<int>{1}) << text;
  }
}

TEST(LocalNotificationService, ANextIdBehindTheScheduleIsMovedPastIt) {
  MemoryRecords records;
  // nextId 1 lies behind the scheduled id 7. Counting on from 1 would in time hand out 7 twice, so
  // the service moves to 7 + 1 = 8, without reporting a load error.
  records.records["notifications"] = R"({"version":1,"nextId":1,"scheduled":[
      {"id":7,"channelId":"a","title":"","text":"","smallIcon":"","largeIcon":"","fireTimeMicros":0}]})";
  LocalNotificationService service(&records);
  EXPECT_EQ(service.LoadError(), "");
  EXPECT_EQ(service.Send(Reminder(0), "a"), 8);
}

TEST(LocalNotificationService, WithoutRecordsTheScheduleIsKeptInMemory) {
  LocalNotificationService service(nullptr);
  EXPECT_EQ(service.Send(Reminder(kHour), "1001"), 1);
  EXPECT_EQ(service.Send(Reminder(kHour), "1001"), 2);
  // Both fire at the same moment, and the tie comes out in the order they were sent.
  EXPECT_EQ(Ids(service.DueBy(DateTime{kHour})), (std::vector<int>{1, 2}));
}

TEST(LocalNotificationService, RegisteringAChannelAgainReplacesIt) {
  LocalNotificationService service(nullptr);
  service.RegisterChannel({.id = "1001", .name = "Old"});
  service.RegisterChannel({.id = "2002", .name = "Other"});
  service.RegisterChannel({.id = "1001", .name = "Dulcora", .importance = 4});
  ASSERT_EQ(service.Channels().size(), 2u);
  // The replacement keeps the old position: "1001" is still at index 0 although "2002" was added
  // in between.
  EXPECT_EQ(service.Channels()[0].name, "Dulcora");
  EXPECT_EQ(service.Channels()[0].importance, 4);
}

}  // namespace
}  // namespace dulcora
