#pragma once
#include <string>
#include <vector>

#include "host/HostRecords.h"
#include "platform/Notifications.h"

namespace dulcora {

// The host's local notifications: channels, a schedule that outlives the
// application run, and delivery to the game's received handlers.
//
// The schedule and the next id live in the host record "notifications" (JSON
// text), written on every change and read at construction. Without records
// (null) the schedule lasts as long as this object.
class LocalNotificationService final : public Notifications {
 public:
  static constexpr const char* kRecordName = "notifications";

  explicit LocalNotificationService(HostRecords* records);

  // Notifications
  // A channel registered again replaces the earlier one with that id.
  void RegisterChannel(const NotificationChannel& channel) override;
  // Schedules the notification; ids increase across runs. A channel that was
  // never registered is accepted (the game registers before it sends).
  int Send(const Notification& notification, const std::string& channelId) override;
  int SubscribeReceived(NotificationReceivedHandler handler) override;
  void UnsubscribeReceived(int token) override;
  // In the order they were sent.
  std::vector<ScheduledNotification> Scheduled() const override;

  // Removes and returns the notifications due at `now` (fire time not after
  // it), earliest first, for the app to show in the client.
  std::vector<ScheduledNotification> DueBy(DateTime now);
  // The scheduled notification arrives while the game runs: it leaves the
  // schedule and the received handlers get it. False when no notification
  // with that id is scheduled.
  bool Receive(int id, std::string& reason);

  const std::vector<NotificationChannel>& Channels() const { return channels_; }
  // Why the stored schedule could not be read at construction; empty if it
  // was read or there was none.
  const std::string& LoadError() const { return loadError_; }

  // A new application run: the received handlers are dropped; the schedule
  // and the channels stay, as the device keeps them.
  void Reset();

 private:
  struct Subscription {
    int token = 0;
    NotificationReceivedHandler handler;
  };

  void Load();
  void Save() const;

  HostRecords* records_;
  std::vector<NotificationChannel> channels_;
  std::vector<ScheduledNotification> scheduled_;
  int nextId_ = 1;
  std::vector<Subscription> subscriptions_;
  int nextToken_ = 1;
  std::string loadError_;
};

}  // namespace dulcora
