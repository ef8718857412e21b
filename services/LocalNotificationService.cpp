#include "services/LocalNotificationService.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace dulcora {

namespace {

using nlohmann::json;

// Record layout, version 1:
// {"version":1,"nextId":N,"scheduled":[{"id":..,"channelId":..,"title":..,
//  "text":..,"smallIcon":..,"largeIcon":..,"fireTimeMicros":..}, ...]}
// Fire times are kept as whole microseconds so they read back exactly.
constexpr int kRecordVersion = 1;

json ToJson(const ScheduledNotification& s) {
  return json{{"id", s.id},
              {"channelId", s.channelId},
              {"title", s.notification.title},
              {"text", s.notification.text},
              {"smallIcon", s.notification.smallIcon},
              {"largeIcon", s.notification.largeIcon},
              {"fireTimeMicros", s.notification.fireTime.micros}};
}

ScheduledNotification FromJson(const json& j) {
  ScheduledNotification s;
  s.id = j.at("id").get<int>();
  s.channelId = j.at("channelId").get<std::string>();
  s.notification.title = j.at("title").get<std::string>();
  s.notification.text = j.at("text").get<std::string>();
  s.notification.smallIcon = j.at("smallIcon").get<std::string>();
  s.notification.largeIcon = j.at("largeIcon").get<std::string>();
  s.notification.fireTime.micros = j.at("fireTimeMicros").get<std::int64_t>();
  return s;
}

}  // namespace

LocalNotificationService::LocalNotificationService(HostRecords* records) : records_(records) {
  Load();
}

void LocalNotificationService::RegisterChannel(const NotificationChannel& channel) {
  const auto found = std::find_if(channels_.begin(), channels_.end(),
                                  [&](const NotificationChannel& c) { return c.id == channel.id; });
  if (found == channels_.end()) {
    channels_.push_back(channel);
  } else {
    *found = channel;
  }
}

int LocalNotificationService::Send(const Notification& notification, const std::string& channelId) {
  const int id = nextId_++;
  scheduled_.push_back(ScheduledNotification{id, channelId, notification});
  Save();
  return id;
}

int LocalNotificationService::SubscribeReceived(NotificationReceivedHandler handler) {
  const int token = nextToken_++;
  subscriptions_.push_back(Subscription{token, std::move(handler)});
  return token;
}

void LocalNotificationService::UnsubscribeReceived(int token) {
  std::erase_if(subscriptions_, [token](const Subscription& s) { return s.token == token; });
}

std::vector<ScheduledNotification> LocalNotificationService::Scheduled() const {
  return scheduled_;
}

std::vector<ScheduledNotification> LocalNotificationService::DueBy(DateTime now) {
  std::vector<ScheduledNotification> due;
  std::erase_if(scheduled_, [&](const ScheduledNotification& s) {
    if (s.notification.fireTime > now) return false;
    due.push_back(s);
    return true;
  });
  if (due.empty()) return due;
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a.notification.fireTime < b.notification.fireTime;
  });
  Save();
  return due;
}

bool LocalNotificationService::Receive(int id, std::string& reason) {
  const auto found = std::find_if(scheduled_.begin(), scheduled_.end(),
                                  [id](const ScheduledNotification& s) { return s.id == id; });
  if (found == scheduled_.end()) {
    reason = "no notification with id " + std::to_string(id) + " is scheduled";
    return false;
  }
  // Off the schedule and saved before any handler runs, so a handler that
  // sends a new one sees a consistent schedule.
  const ScheduledNotification arrived = *found;
  scheduled_.erase(found);
  Save();
  // A copy, since handlers may unsubscribe while we deliver; one unsubscribed
  // meanwhile is skipped.
  const std::vector<Subscription> targets = subscriptions_;
  for (const Subscription& target : targets) {
    const bool stillSubscribed =
        std::any_of(subscriptions_.begin(), subscriptions_.end(),
                    [&](const Subscription& s) { return s.token == target.token; });
    if (stillSubscribed && target.handler) target.handler(arrived);
  }
  return true;
}

void LocalNotificationService::Reset() {
  subscriptions_.clear();
}

// An unreadable record is reported through LoadError and the service starts
// with an empty schedule and id 1, all or nothing: half a schedule read from a
// damaged record could deliver notifications twice or with wrong ids. The
// record is left as it is, so it can still be looked at, until the schedule
// actually changes. With an empty schedule only Send changes it (DueBy and
// Receive find nothing to remove), and from then on the service's own
// schedule is the truth worth keeping: keeping the damaged text instead would
// lose every later notification on the next run.
void LocalNotificationService::Load() {
  if (records_ == nullptr) return;
  const std::optional<std::string> text = records_->GetRecord(kRecordName);
  if (!text) return;
  try {
    const json root = json::parse(*text);
    if (!root.is_object()) throw std::runtime_error("the record is not a JSON object");
    if (root.at("version").get<int>() != kRecordVersion) {
      throw std::runtime_error("unknown record version " + root.at("version").dump());
    }
    int nextId = root.at("nextId").get<int>();
    std::vector<ScheduledNotification> scheduled;
    std::set<int> ids;
    if (!root.at("scheduled").is_array()) throw std::runtime_error("\"scheduled\" is no array");
    for (const json& entry : root.at("scheduled")) {
      ScheduledNotification s = FromJson(entry);
      if (s.id <= 0 || !ids.insert(s.id).second) {
        throw std::runtime_error("bad or repeated notification id " + std::to_string(s.id));
      }
      nextId = std::max(nextId, s.id + 1);
      scheduled.push_back(std::move(s));
    }
    if (nextId <= 0) throw std::runtime_error("bad next id " + std::to_string(nextId));
    scheduled_ = std::move(scheduled);
    nextId_ = nextId;
  } catch (const std::exception& e) {
    loadError_ = std::string("unreadable notification schedule: ") + e.what();
  }
}

void LocalNotificationService::Save() const {
  if (records_ == nullptr) return;
  json list = json::array();
  for (const ScheduledNotification& s : scheduled_) list.push_back(ToJson(s));
  const json root{{"version", kRecordVersion}, {"nextId", nextId_}, {"scheduled", list}};
  records_->SetRecord(kRecordName, root.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace dulcora
