#pragma once
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/GameSession.h"

namespace dulcora {

class TypeRegistry;

// A simulated player's habits.
struct Persona {
  std::string name;
  double tapsPerSecond = 3.0;   // taps and presses in the world a second
  bool taps = true;             // taps machines, sends trucks and sells by hand
                                // (false: only until the first line has its manager)
  double saveSeconds = 120.0;   // saves for a big purchase this close in income time
  double goalShare = 0.1;       // the largest upgrade bought while saving, as a share of it
  bool payback = false;         // buys by the shortest payback time instead
  bool managersFirst = false;   // hires every manager before anything else
  bool watchesAds = false;      // takes every rewarded offer
  bool buysPacks = false;       // buys a money pack rather than wait long for a purchase
  double packEverySeconds = 600;  // at most one pack in this many seconds played
  double sessionMinutes = 0;    // 0: plays without a break
  double everyHours = 0;        // a session starts every this many hours

  // attentive, casual, idle, optimiser, ads, payer; null for another name.
  static std::unique_ptr<Persona> Named(const std::string& name);
  static const char* Names();
};

struct SimulationOptions {
  Persona persona;
  double seconds = 3600;        // clock time of the run, away time included
  std::string seriesCsv;        // one row a game minute
  std::string seriesJsonl;      // the same, and every purchase, as JSON lines
  std::string reportDir;        // the HTML report and its data
  std::string summaryJson;      // the milestones and figures, one JSON object
};

// One purchase: when, what, what it cost and how long since the one before.
struct Purchase {
  double t = 0;
  std::string kind;
  std::string what;
  double price = 0;
  double wait = 0;    // clock seconds since the purchase before
  double played = 0;  // seconds played when it was bought
};

// One sample a game minute.
struct Sample {
  double t = 0;
  bool playing = false;
  double money = 0;
  std::map<std::string, double> income;  // by source, earned in the minute before
  int level = 0;
  double experience = 0;
  double nextPrice = 0;                  // the cheapest purchase on offer
  std::vector<double> stock;             // main storage, then every line storage
  std::string limit;                     // what limits income now
  bool capped = false;                   // a price on offer stands at the int cap
};

// Plays the game scene in process as a persona, through the game's own
// controls only (taps and presses on shown, interactable objects), and
// records what a designer measures. The same seed gives the same run.
class Simulator {
 public:
  Simulator(SessionOptions session, SimulationOptions options, const TypeRegistry& types);
  ~Simulator();
  // Plays the whole run; 0, or 2 with the reason on `err`.
  int Run(std::ostream& err);

  const std::vector<Sample>& samples() const { return samples_; }
  const std::vector<Purchase>& purchases() const { return purchases_; }
  // Named moments: "first sale", "tutorial", "level 5", "line 2", "checkout 3", ...
  const std::vector<std::pair<double, std::string>>& milestones() const { return milestones_; }
  // The summary written by --summary: milestones, waits, income by source, caps.
  Json Summary() const;

 private:
  struct Offer {
    double price;
    std::string what;
    std::string kind;
    std::vector<std::string> presses;
    double gain = 0;  // income a second it would add, for the payback persona
  };
  Json Get(const std::string& path, const std::string& field);
  double Num(const std::string& path, const std::string& field);
  bool Shown(const std::string& path);
  bool Drawn(const std::string& path);
  bool Press(const std::string& path);
  bool Tap(const std::string& path);
  void Frames(double seconds);
  void Step();
  void Watch();
  void Tutorial();
  void Work();
  void Shop();
  void LevelUp();
  void Popups();
  bool WatchAd(const std::string& path);
  bool AdOffer(const std::vector<Offer>& big, const std::vector<Offer>& ups);
  bool BuyPack(double shortfall);
  void Away(double seconds);
  void Listen();
  bool Pay(const Offer& offer);
  void Offers(std::vector<Offer>& big, std::vector<Offer>& ups);
  double IncomeRate() const;
  void Note(const std::string& what);
  void TakeSample();
  std::string Limit();
  void OnMoney(double balance);
  bool WriteOutputs(std::ostream& err) const;

  SessionOptions sessionOptions_;
  SimulationOptions options_;
  const TypeRegistry& types_;
  std::unique_ptr<GameSession> session_;
  std::map<std::string, std::unique_ptr<FieldHandle>> fields_;
  double t_ = 0;            // clock seconds since the start
  double played_ = 0;       // seconds played
  double taps_ = 0;
  double lastShop_ = -1;
  double nextSample_ = 0;
  double lastMoney_ = 0;
  double spent_ = 0;
  double earned_ = 0;
  bool tutorialDone_ = false;
  bool firstSale_ = false;
  int level_ = -1;
  std::string source_ = "sales";
  std::map<std::string, double> incomeMinute_, incomeTotal_;
  std::vector<std::pair<double, double>> earnedMarks_;
  std::vector<double> truckWait_;
  std::vector<bool> openLines_, openCheckouts_, managed_, sellers_;
  std::vector<std::pair<std::string, double>> failed_, adRefused_;
  std::vector<Sample> samples_;
  std::vector<Purchase> purchases_;
  std::vector<std::pair<double, std::string>> milestones_;
  std::vector<int> emptyFull_;  // recent stock states: -1 empty, 1 full, 0 between
  int reminders_ = 0;
  int adsWatched_ = 0;
  int packsBought_ = 0;
  double lastPack_ = -1e18;  // seconds played at the last look at the packs
  int sessions_ = 0;
  std::vector<double> sessionStarts_{0.0};
  double capAt_ = -1;
  double nextPrice_ = 0;
};

}  // namespace dulcora
