#pragma once
#include <array>
#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace dulcora {

class HostRecords;
class Scene;

// What the player's game really did, recorded by the host as it runs: the
// money earned in each minute of play over the last hour (sales, rewards and
// offline earnings apart), what limits income now, and the totals since the
// game began. Kept in the save's host record "play", never in the game's keys.
class PlayRecord {
 public:
  static constexpr const char* kRecord = "play";
  enum class Source { Sales, Rewards, Offline };
  static constexpr int kMinutes = 60;

  // One frame's look at the scene.
  struct Reading {
    double money = 0;
    std::vector<double> checkoutEarnings;  // the price of one sale at each open checkout
    std::vector<int> lineStocks;           // each open line's storage
    std::vector<int> truckLoads;           // what each open line's truck carries at once
    int mainStock = 0;
    int mainVolume = 0;
  };
  static Reading Read(Scene& scene);

  struct Minute {
    double sales = 0, rewards = 0, offline = 0;
  };

  // A record that does not read starts afresh: it never stops the game.
  static PlayRecord Load(const HostRecords& records);
  void Save(HostRecords& records) const;

  // The first reading of a run sets the marks and counts nothing: money
  // loaded with the save was not earned now.
  void Restart() { started_ = false; }
  // One frame of `seconds` of play. `context` is what the player's action in
  // this frame pays (a press on the away window: offline; on a reward or an
  // ad's end: rewards); otherwise a rise is sales.
  void Take(const Reading& now, double seconds, Source context);

  // Whether a rise of the money is a sale: any rise while nothing but the
  // checkouts pays (`context` Sales); while an action pays, only the price of
  // one sale at one of the checkouts (an offline amount or a reward may well
  // be a multiple of a price). `checkoutEarnings` holds the open checkouts'
  // prices of a sale.
  static bool IsSale(double rise, const std::vector<double>& checkoutEarnings, Source context);

  // The slowest stage over the last two minutes: "production", "trucks",
  // "main storage" or "checkouts".
  std::string Limit() const;

  const std::deque<Minute>& minutes() const { return minutes_; }  // oldest first, the current last
  double earned() const { return earned_; }
  double made() const { return made_; }
  double served() const { return served_; }
  double played() const { return played_; }
  // Seconds of play since the money last went down (a purchase).
  double sinceBought() const { return sinceBought_; }

  // For the page: the minutes, the limit and the totals.
  nlohmann::json ToJson() const;

 private:
  static double Sales(double rise, const std::vector<double>& earnings);

  bool started_ = false;
  Reading last_;
  std::deque<Minute> minutes_;
  double minuteSeconds_ = 0;
  double earned_ = 0, made_ = 0, served_ = 0, played_ = 0, sinceBought_ = 0;
  // Each second of the last two minutes: main storage empty (-1), full (1)
  // or between (0), and whether checkouts waited while a line's truck was due.
  std::deque<int> mainState_;
  std::deque<bool> trucksDue_;
  double secondMark_ = 0;
};

}  // namespace dulcora
