#include "analytics/PushNatification.h"

#include <string>
#include <string_view>

#include "core/SaveKeys.h"
#include "host/AppContext.h"
#include "platform/Clock.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Notifications.h"
#include "platform/Store.h"

namespace dulcora {

namespace {

// The received-notification logger is subscribed once per application run,
// however many scene loads it sees (a second subscription would log every
// notification twice), and leaves the service when the run ends.
struct ReceivedLogger {
  ReceivedLogger() = default;
  ReceivedLogger(const ReceivedLogger&) = delete;
  ReceivedLogger& operator=(const ReceivedLogger&) = delete;
  ~ReceivedLogger() {
    if (service != nullptr) service->UnsubscribeReceived(token);
  }
  Notifications* service = nullptr;
  int token = 0;
};

NotificationChannel GameChannel() {
  NotificationChannel channel;
  channel.id = PushNatification::kChannelId;
  channel.name = "Dulcora";
  channel.description = "Generic notifications";
  channel.importance = 3;  // default
  channel.canBypassDnd = false;
  channel.canShowBadge = false;
  channel.enableLights = false;
  channel.enableVibration = false;
  channel.lockScreenVisibility = 0;  // private
  return channel;
}

}  // namespace

void PushNatification::OnSceneStart() {
  const Services& s = app().services();
  Store& store = *s.store;
  if (store.HasKey(SaveKeys::PushTime())) {
    _pushTime = 23;
  } else {
    _pushTime = 3;
    store.SetInt(SaveKeys::PushTime(), 1);
  }
  Notifications* notifications = s.notifications;
  if (notifications == nullptr) return;
  notifications->RegisterChannel(GameChannel());

  Notification reminder;
  // The reminder's words are the game's, in the player's language.
  const Localization* words = s.localization;
  const auto term = [words](std::string_view t) {
    return words != nullptr ? words->Term(t) : std::string(t);
  };
  reminder.title = term("We have prepared a gift for you!");
  reminder.text = term("Visit your store to get a cool gift.");
  reminder.smallIcon = "game_small_icon";
  reminder.largeIcon = "game_large_icon";
  reminder.fireTime = s.clock->Now().AddSeconds(static_cast<double>(_pushTime) * 3600.0);
  notifications->Send(reminder, kChannelId);

  ReceivedLogger& logger = app().State<ReceivedLogger>();
  if (logger.service != nullptr) return;
  // The log outlives the run; this object may not.
  Log* log = s.log;
  logger.token = notifications->SubscribeReceived([log](const ScheduledNotification& received) {
    if (log != nullptr) log->Write(ReceivedEntry(received));
  });
  logger.service = notifications;
}

std::string PushNatification::ReceivedEntry(const ScheduledNotification& received) {
  return "Notification received : " + std::to_string(received.id) + "\n" +
         "\n Notification received: " + "\n .Title: " + received.notification.title +
         "\n .Body: " + received.notification.text + "\n .Channel: " + received.channelId;
}

}  // namespace dulcora
