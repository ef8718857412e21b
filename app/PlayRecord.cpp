#include "app/PlayRecord.h"

#include <algorithm>
#include <cmath>

#include "core/Wallet.h"
#include "host/GameObject.h"
#include "host/HostRecords.h"
#include "host/Scene.h"
#include "logistics/CarStorage.h"
#include "logistics/MainStorage.h"
#include "production/FactoryLineSeller.h"
#include "shop/ShopLine.h"

namespace dulcora {
namespace {

using Json = nlohmann::json;

constexpr int kLimitSeconds = 120;

}  // namespace

PlayRecord::Reading PlayRecord::Read(Scene& scene) {
  Reading r;
  if (Wallet* w = scene.FindObjectOfType<Wallet>()) r.money = w->GetMoney();
  for (ShopLine* s : scene.FindObjectsOfType<ShopLine>()) r.checkoutEarnings.push_back(s->EarnMoney());
  for (FactoryLineSeller* f : scene.FindObjectsOfType<FactoryLineSeller>()) {
    GameObject* truck = f->gameObject().Child("Truck");
    CarStorage* car = truck != nullptr ? truck->GetComponent<CarStorage>() : nullptr;
    r.lineStocks.push_back(f->StorageLines());
    r.truckLoads.push_back(car != nullptr ? car->GetGeneralStorage() : 0);
  }
  if (MainStorage* m = scene.FindObjectOfType<MainStorage>()) {
    r.mainStock = m->MainStorages();
    r.mainVolume = m->MainStorageVolume();
  }
  return r;
}

// How many sales a rise is: whole sales at one open checkout's price, or one
// at each of them in the same frame; 0 when it is none of these.
double PlayRecord::Sales(double rise, const std::vector<double>& earnings) {
  for (double e : earnings) {
    const double n = e > 0 ? std::round(rise / e) : 0;
    if (n >= 1 && std::abs(rise - n * e) <= 1e-9 * rise) return n;
  }
  double all = 0;
  for (double e : earnings) all += e;
  if (all > 0 && std::abs(rise - all) <= 1e-9 * all) return static_cast<double>(earnings.size());
  return 0;
}

bool PlayRecord::IsSale(double rise, const std::vector<double>& checkoutEarnings, Source context) {
  // A price may be a whole multiple of another checkout's (50 000 at checkout
  // 4 is five sales at a first-level checkout 3): the exact price of one
  // checkout is that checkout's sale all the same.
  return context == Source::Sales ||
         std::find(checkoutEarnings.begin(), checkoutEarnings.end(), rise) != checkoutEarnings.end();
}

void PlayRecord::Take(const Reading& now, double seconds, Source context) {
  if (minutes_.empty()) minutes_.emplace_back();
  if (!started_) {
    started_ = true;
    last_ = now;
    return;
  }
  played_ += seconds;
  minuteSeconds_ += seconds;
  while (minuteSeconds_ >= 60) {
    minuteSeconds_ -= 60;
    minutes_.emplace_back();
    while (minutes_.size() > kMinutes) minutes_.pop_front();
  }

  const double rise = now.money - last_.money;
  sinceBought_ = rise < 0 ? 0 : sinceBought_ + seconds;
  if (rise > 0) {
    earned_ += rise;
    Minute& m = minutes_.back();
    if (IsSale(rise, now.checkoutEarnings, context)) {
      m.sales += rise;
      // While an action pays, a sale is one checkout's price: one sale.
      served_ += context == Source::Sales ? std::max(Sales(rise, now.checkoutEarnings), 1.0) : 1.0;
    } else if (context == Source::Offline) {
      m.offline += rise;
    } else {
      m.rewards += rise;
    }
  }
  // Production fills the lines' storages; the trucks empty them.
  for (std::size_t i = 0; i < now.lineStocks.size(); ++i) {
    const int before = i < last_.lineStocks.size() ? last_.lineStocks[i] : 0;
    if (now.lineStocks[i] > before) made_ += now.lineStocks[i] - before;
  }

  secondMark_ += seconds;
  if (secondMark_ >= 1) {
    secondMark_ = std::fmod(secondMark_, 1.0);
    mainState_.push_back(now.mainStock < 1 ? -1 : now.mainStock >= now.mainVolume ? 1 : 0);
    bool due = false;
    for (std::size_t i = 0; i < now.lineStocks.size() && i < now.truckLoads.size(); ++i)
      due = due || (now.truckLoads[i] > 0 && now.lineStocks[i] >= now.truckLoads[i]);
    trucksDue_.push_back(due);
    if (mainState_.size() > kLimitSeconds) mainState_.pop_front();
    if (trucksDue_.size() > kLimitSeconds) trucksDue_.pop_front();
  }
  last_ = now;
}

// Checkouts waiting for stock point at the trucks (a line's storage holds a
// truckload or more) or at production; a main storage that runs both full
// and empty is too small; otherwise the checkouts sell all they can.
std::string PlayRecord::Limit() const {
  int empty = 0, full = 0, due = 0;
  for (int s : mainState_) {
    empty += s < 0;
    full += s > 0;
  }
  for (std::size_t i = 0; i < mainState_.size(); ++i) due += mainState_[i] < 0 && trucksDue_[i];
  const int n = std::max<int>(1, static_cast<int>(mainState_.size()));
  if (full * 10 > n && empty * 10 > n) return "main storage";
  if (empty * 10 > n * 3) return due * 2 >= empty ? "trucks" : "production";
  return "checkouts";
}

PlayRecord PlayRecord::Load(const HostRecords& records) {
  PlayRecord r;
  const auto text = records.GetRecord(kRecord);
  if (!text) return r;
  try {
    const Json j = Json::parse(*text);
    PlayRecord read;
    read.earned_ = j.at("earned").get<double>();
    read.made_ = j.at("made").get<double>();
    read.served_ = j.at("served").get<double>();
    read.played_ = j.at("played").get<double>();
    read.sinceBought_ = j.value("sinceBought", 0.0);
    read.minuteSeconds_ = std::clamp(j.at("minuteSeconds").get<double>(), 0.0, 59.999);
    for (const Json& m : j.at("minutes")) {
      read.minutes_.push_back({m.at(0).get<double>(), m.at(1).get<double>(), m.at(2).get<double>()});
    }
    while (read.minutes_.size() > kMinutes) read.minutes_.pop_front();
    return read;
  } catch (const Json::exception&) {
    return r;
  }
}

void PlayRecord::Save(HostRecords& records) const {
  Json minutes = Json::array();
  for (const Minute& m : minutes_) minutes.push_back({m.sales, m.rewards, m.offline});
  records.SetRecord(kRecord, Json{{"earned", earned_},
                                  {"made", made_},
                                  {"served", served_},
                                  {"played", played_},
                                  {"sinceBought", sinceBought_},
                                  {"minuteSeconds", minuteSeconds_},
                                  {"minutes", minutes}}
                                 .dump());
}

Json PlayRecord::ToJson() const {
  Json minutes = Json::array();
  for (const Minute& m : minutes_)
    minutes.push_back({{"sales", m.sales}, {"rewards", m.rewards}, {"offline", m.offline}});
  // Each minute's average over the finished minutes of the last hour (the
  // current one alone while it is the only one).
  Minute average;
  const std::size_t n = minutes_.size() > 1 ? minutes_.size() - 1 : minutes_.size();
  for (std::size_t i = 0; i < n; ++i) {
    average.sales += minutes_[i].sales / static_cast<double>(n);
    average.rewards += minutes_[i].rewards / static_cast<double>(n);
    average.offline += minutes_[i].offline / static_cast<double>(n);
  }
  return {{"type", "play"},
          {"minutes", minutes},
          {"perMinute",
           {{"sales", average.sales}, {"rewards", average.rewards}, {"offline", average.offline}}},
          {"limit", Limit()},
          {"sinceBought", sinceBought_},
          {"totals", {{"earned", earned_}, {"made", made_}, {"served", served_}, {"played", played_}}}};
}

}  // namespace dulcora
