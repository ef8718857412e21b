/*
 * Describes local notifications and the interface that schedules them. Send takes a notification
 * together with a channel's id and gives back an id for it; ScheduledNotification holds all three,
 * and both the received handler and Scheduled() deliver that form.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace dulcora {

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;        // none 0, low 2, default 3, high 4
  bool canBypassDnd = false;
  bool canShowBadge = false;
  bool enableLights = false;
  bool enableVibration = false;
  int lockScreenVisibility = 0;  // secret -1, private 0, public 1
};

struct Notification {
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  // Local wall-clock time without a zone, as DateTime holds it.
  DateTime fireTime;
};

struct ScheduledNotification {
  int id = 0;
  std::string channelId;
  Notification notification;
};

using NotificationReceivedHandler = std::function<void(const ScheduledNotification&)>;

// Local notifications. Scheduled notifications outlive the application run.
class Notifications {
 public:
  virtual ~Notifications() = default;
  virtual void RegisterChannel(const NotificationChannel& channel) = 0;
  // Returns the new notification's id.
  virtual int Send(const Notification& notification, const std::string& channelId) = 0;
  // Keep the returned token: UnsubscribeReceived takes it to drop this handler.
  virtual int SubscribeReceived(NotificationReceivedHandler handler) = 0;
  virtual void UnsubscribeReceived(int token) = 0;
  virtual std::vector<ScheduledNotification> Scheduled() const = 0;
};

}  // namespace dulcora
