/*
 * Plays a game session with a scripted persona and records what it earns, buys and waits for. Run
 * creates the session, then repeats Step: it looks at the game, lets the persona act, and runs
 * half a second of frames, with Away standing in for the hours between sessions. State is read
 * from the scene by object path and field name, and actions go through the same buttons a player
 * presses, so the game itself decides what works. Income arrives through a wallet listener that
 * labels each gain with source_, which the collecting methods set and put back to "sales". Offers
 * refreshes which lines and checkouts are open or managed, so Shop has to run before Work can rely
 * on those flags. Samples, milestones and purchases pile up during the run and become the output
 * files at its end.
 */
#include "app/Simulator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "app/FieldFinder.h"
#include "app/PlayRecord.h"
#include "app/SimulationReport.h"
#include "core/Wallet.h"
#include "host/Animator.h"
#include "host/Button.h"
#include "monetisation/Purchaser.h"
#include "platform/Culture.h"

namespace dulcora {
namespace {

constexpr int kLines = 5;
constexpr int kCheckouts = 4;
constexpr double kStep = 0.5;       // game seconds between looks at the game
constexpr double kShopEvery = 1.0;  // seconds between looks at what can be bought
constexpr double kAdSeconds = 30;   // the length of a rewarded ad
// The largest 32-bit signed integer. Shop treats a price at or above it as capped, and uses a
// million times this value to mean that there is no price at all.
constexpr double kCap = 2147483647.0;
// These are the keys of the income maps, and their order is the order of the income columns in the
// CSV. A new source needs a column at the same place in the header written by WriteOutputs.
constexpr const char* kSources[] = {"sales", "level", "offline", "daily", "ads", "packs"};

std::string Line(int i) { return "/Factory/Line" + std::to_string(i); }
std::string Checkout(int j) { return "/Shop/Line" + std::to_string(j); }

}  // namespace

// Each name changes only what differs from the default Persona, which is "attentive" as it stands.
// An unknown name gives a null pointer, so callers must check the result. Names() repeats the list
// by hand and has to be kept in step.
std::unique_ptr<Persona> Persona::Named(const std::string& name) {
  auto p = std::make_unique<Persona>();
  p->name = name;
  if (name == "attentive") return p;
  if (name == "casual") {
    p->sessionMinutes = 5;
    p->everyHours = 4;
    return p;
  }
  if (name == "idle") {
    p->taps = false;
    p->managersFirst = true;
    p->sessionMinutes = 3;
    p->everyHours = 12;
    return p;
  }
  if (name == "optimiser") {
    p->payback = true;
    return p;
  }
  if (name == "ads") {
    p->watchesAds = true;
    return p;
  }
  if (name == "payer") {
    p->buysPacks = true;
    return p;
  }
  return nullptr;
}

const char* Persona::Names() { return "attentive, casual, idle, optimiser, ads, payer"; }

// The session is not created here but in Run. The first line and the first checkout are marked
// open at once, because the real state is not read until Offers runs. Each source gets a zero
// entry, since Summary and the CSV look sources up with at(), which throws on a missing key.
Simulator::Simulator(SessionOptions session, SimulationOptions options, const TypeRegistry& types)
    : sessionOptions_(std::move(session)), options_(std::move(options)), types_(types) {
  truckWait_.assign(kLines, 0.0);
  openLines_.assign(kLines, false);
  openLines_[0] = true;
  openCheckouts_.assign(kCheckouts, false);
  openCheckouts_[0] = true;
  managed_.assign(kLines, false);
  sellers_.assign(kCheckouts, false);
  for (const char* s : kSources) incomeMinute_[s] = incomeTotal_[s] = 0;
}

Simulator::~Simulator() = default;

// ---------------------------------------------------------------- reading the game
Json Simulator::Get(const std::string& path, const std::string& field) {
  // Looking a field up means finding the object, then the component, then the member, so the
  // handle found is kept under "path field" and reused. The field is written "Component.member"
  // and split at its first dot. A missing object, component or member throws, and Run turns that
  // into exit code 2. The handles belong to the current scene, which is why Away empties the cache
  // before a restart.
  const std::string key = path + " " + field;
  auto it = fields_.find(key);
  if (it == fields_.end()) {
    const auto dot = field.find('.');
    GameObject* o = session_->scene().FindPath(path);
    Component* c = o != nullptr ? o->GetComponentByName(field.substr(0, dot)) : nullptr;
    if (c == nullptr) throw std::runtime_error("the scene has no " + path + " " + field);
    const std::string name = field.substr(dot + 1);
    FieldFinder finder(name);
    c->Fields(finder);
    if (!finder.found) throw std::runtime_error("the scene has no " + path + " " + field);
    it = fields_.emplace(key, std::move(finder.found)).first;
  }
  return it->second->Get(session_->scene());
}

// Booleans read as 1 or 0, which lets callers test flags with "> 0". A value of some other kind
// reads as 0 without complaint, whereas a field that does not exist still throws from Get.
double Simulator::Num(const std::string& path, const std::string& field) {
  const Json v = Get(path, field);
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  return v.is_number() ? v.get<double>() : 0;
}

bool Simulator::Shown(const std::string& path) {
  GameObject* o = session_->scene().FindPath(path);
  return o != nullptr && o->activeInHierarchy();
}

// Stricter than Shown: an object can be active in the scene and yet be hidden by its animation.
// Popups and the ad methods use this test, so that a window animated out of view counts as closed.
bool Simulator::Drawn(const std::string& path) {
  GameObject* o = session_->scene().FindPath(path);
  return o != nullptr && o->activeInHierarchy() && !Animator::HiddenByAnimation(*o);
}

// The game decides: a hidden, inactive or not interactable control refuses.
bool Simulator::Press(const std::string& path) {
  GameObject* o = session_->scene().FindPath(path);
  return o != nullptr && session_->host().Press(*o).empty();
}

// The tap is charged before the game answers, so a refused tap costs as much as an accepted one.
// Press charges nothing, and Work does its own deduction where a press should count as a tap.
bool Simulator::Tap(const std::string& path) {
  GameObject* o = session_->scene().FindPath(path);
  taps_ -= 1;
  return o != nullptr && session_->host().Tap(*o).empty();
}

// The scripted time server, store and ad network are answered before each frame, so the game finds
// the replies when it runs. The frame count is rounded: 0.5 s at 60 frames a second gives 30
// frames.
void Simulator::Frames(double seconds) {
  const long long n = std::llround(seconds * sessionOptions_.timing.frameRate);
  for (long long k = 0; k < n; ++k) {
    // The time server answers with the local clock.
    if (ScriptedHttpClient* http = session_->scriptedHttp(); http != nullptr && http->Pending() > 0)
      http->Reply(FormatDateInvariant(session_->clock().Now(), "dd-MM-yyyy hh:mm:ss:tt"));
    // The store answers at once: its products are there.
    if (options_.persona.buysPacks && !session_->purchases().IsInitialized()) {
      std::string why;
      session_->purchases().ScriptInitOk(why);
    }
    if (options_.persona.watchesAds) {
      std::string why;
      SimulatedAdNetwork& ads = session_->ads();
      if (!ads.IsInitialized()) ads.ScriptInitialized(why);
      ads.ScriptLoaded(why);
    }
    session_->Frame();
  }
  // t_ is time on the simulated calendar and played_ is time spent in the game. Both move here,
  // but Away moves only t_, so rates and waits measured on played_ leave absences out.
  t_ += seconds;
  played_ += seconds;
}

// Called by the wallet with the new balance, so the amount is the difference from the last one
// seen. A fall from 100 to 70 gives a delta of -30 and adds 30 to spent_. Only rises are split by
// source.
void Simulator::OnMoney(double balance) {
  const double delta = balance - lastMoney_;
  lastMoney_ = balance;
  if (delta <= 0) {
    spent_ -= delta;
    return;
  }
  earned_ += delta;
  // Sales go on while the persona collects something else; the game's play
  // record tells them apart.
  std::string source = source_;
  // Earnings of the open checkouts are read at this moment, because IsSale compares the gain with
  // what a sale would pay now.
  if (source != "sales") {
    std::vector<double> earnings;
    for (int j = 0; j < kCheckouts; ++j)
      if (openCheckouts_[j]) earnings.push_back(Num(Checkout(j), "ShopLine._earnMoney"));
    if (PlayRecord::IsSale(delta, earnings,
                           source == "offline" ? PlayRecord::Source::Offline
                                               : PlayRecord::Source::Rewards))
      source = "sales";
  }
  // The minute tally is zeroed by each sample, while the total runs through the whole simulation.
  incomeMinute_[source] += delta;
  incomeTotal_[source] += delta;
}

// Average gain per played second over the marks Watch keeps. It uses what was earned and not the
// balance, so purchases do not lower it. Marks of 2000 at 100 s and 5000 at 160 s give 3000 / 60 =
// 50 a second. With fewer than two marks, or less than 5 s between them, it returns 0, which
// callers read as "not known yet".
double Simulator::IncomeRate() const {
  if (earnedMarks_.size() < 2) return 0;
  const auto& a = earnedMarks_.front();
  const auto& b = earnedMarks_.back();
  if (b.first - a.first < 5) return 0;
  return std::max(b.second - a.second, 0.0) / (b.first - a.first);
}

void Simulator::Note(const std::string& what) { milestones_.emplace_back(t_, what); }

void Simulator::Watch() {
  if (!firstSale_ && incomeTotal_["sales"] > 0) {
    firstSale_ = true;
    Note("first sale");
  }
  // Marks older than 60 played seconds are dropped, so IncomeRate follows the last minute and not
  // the whole run.
  earnedMarks_.emplace_back(played_, earned_);
  while (!earnedMarks_.empty() && earnedMarks_.front().first < played_ - 60)
    earnedMarks_.erase(earnedMarks_.begin());
  const int level = static_cast<int>(Num("/Systems/PlayerData", "PlayerData._level"));
  if (level != level_) {
    // A negative level_ means that no level has been read yet, so the first reading is stored
    // without a milestone. The game counts levels from 0 and the notes from 1.
    if (level_ >= 0) Note("level " + std::to_string(level + 1));
    level_ = level;
  }
  const double stock = Num("/Logistics/MainStorage", "MainStorage.mainStorage");
  const double volume = Num("/Logistics/MainStorage", "MainStorage.mainStorageVolume");
  // Each look is stored as -1 for empty, 1 for full and 0 for in between, with empty winning if
  // both hold. The list keeps 120 looks, which is a minute at half a second a step.
  emptyFull_.push_back(stock < 1 ? -1 : stock >= volume ? 1 : 0);
  if (emptyFull_.size() > 120) emptyFull_.erase(emptyFull_.begin());
  // A loop and not a single test, because one step can last longer than a minute: three ads in
  // Popups take over 90 s. The first sample due then takes the gathered income and the next one
  // shows zeros.
  while (t_ >= nextSample_) {
    TakeSample();
    nextSample_ += 60;
  }
}

// What holds income back over the last minute: checkouts waiting for stock
// point at the trucks (line storages full) or at production; a main storage
// that runs both full and empty is too small; otherwise the checkouts sell
// all they can.
std::string Simulator::Limit() {
  // Shares are compared in whole numbers to avoid division. With 120 looks, 13 empty and 13 full
  // are each above a tenth, which gives "main storage". With 40 empty and 5 full, 400 > 360 means
  // over three tenths empty, so the fault lies upstream. With no looks at all the answer is
  // "checkouts".
  int empty = 0, full = 0;
  for (int s : emptyFull_) {
    empty += s < 0;
    full += s > 0;
  }
  const int n = std::max<int>(1, static_cast<int>(emptyFull_.size()));
  if (full * 10 > n && empty * 10 > n) return "main storage";
  if (empty * 10 > n * 3) {
    // One open line holding at least a full truck load is enough to blame the trucks: the goods
    // exist but have not been moved.
    for (int i = 0; i < kLines; ++i)
      if (openLines_[i] && Num(Line(i), "FactoryLineSeller.storageLines") >=
                               Num(Line(i) + "/Truck", "CarStorage._storage"))
        return "trucks";
    return "production";
  }
  return "checkouts";
}

void Simulator::TakeSample() {
  Sample s;
  s.t = t_;
  s.playing = true;
  s.money = Num("/Systems/Wallet", "Wallet._money");
  s.income = incomeMinute_;
  // The values are set to zero but the keys stay, because the CSV expects every source in every
  // sample.
  for (auto& [k, v] : incomeMinute_) v = 0;
  s.level = level_ + 1;
  s.experience = Num("/Ui/Hud", "GameUI._currLevelExp");
  s.nextPrice = nextPrice_;
  s.stock.push_back(Num("/Logistics/MainStorage", "MainStorage.mainStorage"));
  // Closed lines are stored as 0 so that each line keeps its place: main storage first, then the
  // five lines, matching the six stock columns of the CSV.
  for (int i = 0; i < kLines; ++i)
    s.stock.push_back(openLines_[i] ? Num(Line(i), "FactoryLineSeller.storageLines") : 0);
  s.limit = Limit();
  s.capped = capAt_ >= 0;
  samples_.push_back(std::move(s));
}

// ---------------------------------------------------------------- acting
void Simulator::Work() {
  // Spends a budget of taps in a fixed order: checkouts first, then trucks, then machines. When
  // taps are short, selling finished stock therefore wins over making more.
  const Persona& p = options_.persona;
  // Each call adds half a second of taps, and the budget is capped at one second's worth. At 4
  // taps a second that is 2 more a call and never above 4, so idle time does not build up into a
  // burst.
  taps_ = std::min(taps_ + p.tapsPerSecond * kStep, p.tapsPerSecond * kStep * 2);
  // Even an idle player works the first line by hand until its manager runs it.
  if (!p.taps && managed_[0]) return;
  const double stock = Num("/Logistics/MainStorage", "MainStorage.mainStorage");
  const double volume = Num("/Logistics/MainStorage", "MainStorage.mainStorageVolume");
  for (int j = 0; j < kCheckouts; ++j) {
    // Stock was read once above, so all checkouts in this pass are judged on the same reading. A
    // checkout with a seller manager is left alone.
    if (!openCheckouts_[j] || sellers_[j] || taps_ < 1 || stock < 1) continue;
    if (Num(Checkout(j), "ShopLine._isActive") > 0) continue;
    taps_ -= 1;
    Press(Checkout(j) + "/Sell");
  }
  for (int i = 0; i < kLines; ++i) {
    if (!openLines_[i] || managed_[i]) continue;
    const double storage = Num(Line(i), "FactoryLineSeller.storageLines");
    const double capacity = Num(Line(i) + "/Truck", "CarStorage._storage");
    const Json anim = Get(Line(i) + "/Truck", "CarStorage._localAnimator");
    const bool home = anim.is_object() && anim.value("FullCycleComplete", false);
    // The wait grows only while the truck is home with something to load, and falls back to 0 as
    // soon as either is untrue.
    truckWait_[i] = home && storage > 0 ? truckWait_[i] + kStep : 0;
    // Low means under a quarter of the volume, but at least 3: a volume of 40 gives 10, while a
    // volume of 8 gives 3 and not 2.
    const bool low = stock < std::max(3.0, std::floor(volume / 4));
    // A truck leaves with a full load, or early when main storage is low, or after 20 s of waiting
    // at home. Without the last case a slow line could hold its goods for a very long time.
    if (home && storage > 0 && taps_ >= 1 && (storage >= capacity || low || truckWait_[i] >= 20)) {
      Tap(Line(i) + "/Truck");
      truckWait_[i] = 0;
    }
  }
  for (int i = 0; i < kLines; ++i)
    if (openLines_[i] && !managed_[i] && taps_ >= 1 &&
        Num(Line(i) + "/Machine", "ItemsCreator._timerCakeDone") <= 0)
      Tap(Line(i) + "/Machine");
  for (int i : {1, 3})  // stepped lines move a point a tap
    if (openLines_[i] && !managed_[i] && taps_ >= 1) Tap(Line(i) + "/Machine");
}

// The wallet is the proof of purchase: each button is pressed whatever the one before it answered,
// and only a fall in the balance of more than 0.5 counts. The recorded price is that fall and not
// the offer's price, which is why Tutorial can pass offers priced 0.
bool Simulator::Pay(const Offer& offer) {
  const double before = Num("/Systems/Wallet", "Wallet._money");
  for (const auto& press : offer.presses) Press(press);
  const double after = Num("/Systems/Wallet", "Wallet._money");
  if (after < before - 0.5) {
    Purchase b{t_, offer.kind, offer.what, before - after, 0, played_};
    // This wait is in calendar time and so includes absences, unlike the longest wait in Summary.
    // The first purchase is measured from time 0.
    b.wait = t_ - (purchases_.empty() ? 0.0 : purchases_.back().t);
    purchases_.push_back(b);
    if (offer.kind != "upgrade" && offer.kind != "milestone") Note(offer.what);
    return true;
  }
  // Remembering name and price together makes Offers leave this offer out until its price changes.
  // Without it Shop would pick the same refused offer on each look.
  failed_.emplace_back(offer.what, offer.price);
  return false;
}

// Lists what the game has on sale now, split into big goals and small upgrades, each sorted by
// price. It also refreshes the open, managed and seller flags that Work, Limit and OnMoney use.
void Simulator::Offers(std::vector<Offer>& big, std::vector<Offer>& ups) {
  const Json linePrices = Get("/Factory", "FactoryManager._factoryPrice");
  const Json checkoutPrices = Get("/Shop", "OpenShopLine.costBuyLine");
  const int shopLevel = static_cast<int>(Num("/Shop", "ExpandShop._shopLevel"));
  const Json details = Get("/Shop", "ExpandShop.shopDetails");
  const Json managerPrices = Get("/Upgrades/HireFactory", "HireFactoryManager.priceFactoryHireManager");
  // The gains below are rough estimates of extra income per second, and only the payback persona
  // reads them. While the rate is still 0, those based on it are 0 and get skipped. The checkout
  // offers fall back on earnings per sale time, so that persona still has something to choose.
  const double rate = IncomeRate();
  // What an upgrade adds depends on whether its stage holds income back now:
  // a faster machine sells nothing more while the checkouts are the limit.
  const std::string limit = options_.persona.payback ? Limit() : std::string();
  auto relief = [&limit](const char* stage) { return limit == stage ? 1.0 : 0.25; };
  for (int i = 0; i < kLines; ++i) openLines_[i] = Shown(Line(i));
  for (int j = 0; j < kCheckouts; ++j) openCheckouts_[j] = Shown(Checkout(j));
  // Entry e stands over line e (from 0), for the lines bought after the first.
  for (int e = 1; e < kLines; ++e)
    if (Shown("/Factory/Entry" + std::to_string(e) + "/Buy"))
      big.push_back({linePrices.at(e).get<double>(), "line " + std::to_string(e + 1), "line",
                     {"/Factory/Entry" + std::to_string(e) + "/Buy"}, rate * 0.4});
  for (int j = 1; j < kCheckouts; ++j)
    if (Shown("/Shop/Buy" + std::to_string(j)) && !openCheckouts_[j])
      big.push_back({checkoutPrices.at(j).get<double>(), "checkout " + std::to_string(j + 1),
                     "checkout", {"/Shop/Buy" + std::to_string(j)}, rate * 2.0});
  // The price comes from the entry after the current level, so at the last level there is no
  // offer: with 5 entries and level 4, 5 < 5 fails.
  if (Shown("/Shop/ExpandButton") && shopLevel + 1 < static_cast<int>(details.size()))
    big.push_back({details.at(shopLevel + 1).value("price", 0.0),
                   "expansion " + std::to_string(shopLevel + 1), "expansion",
                   {"/Shop/ExpandButton", "/Ui/Windows/Expand/Buy", "/Ui/Windows/Expand/Close"},
                   rate * 2.0});
  for (int i = 0; i < kLines; ++i) {
    if (!openLines_[i]) continue;
    const std::string l = Line(i);
    managed_[i] = Num(l, "FactoryLineSeller._lineAutomatic") > 0;
    if (!managed_[i] && i < static_cast<int>(managerPrices.size()))
      big.push_back({managerPrices.at(i).get<double>(), "manager of line " + std::to_string(i + 1),
                     "manager",
                     {l + "/Storage/HireButton", "/Ui/Windows/HireFactory/Buy",
                      "/Ui/Windows/HireFactory/Close"},
                     rate * 0.3});
    ups.push_back({Num(l + "/Machine", "ItemsCreator._costUpgrade"),
                   "machine " + std::to_string(i + 1), "upgrade",
                   {l + "/UpgradeMachine", "/Ui/Windows/Factory/Buy", "/Ui/Windows/Factory/Close"},
                   rate * 0.02 * relief("production")});
    ups.push_back({Num(l + "/Truck", "CarStorage.costUpgrade"), "truck " + std::to_string(i + 1),
                   "upgrade",
                   {l + "/Truck/Upgrade", "/Ui/Windows/Truck/Buy", "/Ui/Windows/Truck/Close"},
                   rate * 0.02 * relief("trucks")});
    // The place of a price in the list is also the number of its Buy button.
    const Json panel = Get(l + "/Milestones", "UpgradeItems._costUpgrade");
    for (std::size_t s = 0; s < panel.size(); ++s)
      ups.push_back({panel[s].get<double>(),
                     "line " + std::to_string(i + 1) + " milestone " + std::to_string(s + 1),
                     "milestone", {l + "/Milestones/Buy" + std::to_string(s)}, rate * 0.05});
  }
  for (int j = 0; j < kCheckouts; ++j) {
    if (!openCheckouts_[j]) continue;
    const std::string c = Checkout(j);
    sellers_[j] = Num(c, "ShopLine._sellingManager") > 0;
    const double earn = Num(c, "ShopLine._earnMoney");
    // The floor of half a second keeps the divisions below finite when the timer reads 0.
    const double timer = std::max(0.5, Num(c, "ShopLine._managerTimer"));
    if (!sellers_[j])
      big.push_back({Num(c, "ShopLine.coastSellerManager"),
                     "seller manager of checkout " + std::to_string(j + 1), "seller manager",
                     {c + "/HireManager", "/Ui/Windows/ShopManager/Buy",
                      "/Ui/Windows/ShopManager/Close"},
                     earn / timer * 0.5});
    // With 20 a sale every 2 s the checkout could earn 10 a second. If the measured income is only
    // 8, the gain is 0.05 * 8 = 0.4.
    ups.push_back({Num(c, "ShopLine.costUpgrade"), "seller " + std::to_string(j + 1), "upgrade",
                   {c + "/UpgradeSeller", "/Ui/Windows/Seller/Buy", "/Ui/Windows/Seller/Close"},
                   // A sale pays 5 % more a level: of what the checkout sells
                   // now, which is no more than the whole income.
                   0.05 * std::min(earn / timer, rate > 0 ? rate : earn / timer)});
  }
  ups.push_back({Num("/Logistics/MainStorage", "MainStorage._costUpgrade"), "main storage",
                 "upgrade",
                 {"/Logistics/MainStorage/Upgrade", "/Ui/Windows/MainStorage/Buy",
                  "/Ui/Windows/MainStorage/Close"},
                 rate * 0.01 * relief("main storage")});
  const Json shopPanel = Get("/Shop/Milestones", "UpgradeShopLine._costUpgrade");
  for (std::size_t s = 0; s < shopPanel.size(); ++s)
    ups.push_back({shopPanel[s].get<double>(), "shop milestone " + std::to_string(s + 1), "milestone",
                   {"/Shop/Milestones/Buy" + std::to_string(s)}, rate * 0.01});
  auto refused = [this](const Offer& o) {
    return std::find(failed_.begin(), failed_.end(), std::make_pair(o.what, o.price)) !=
           failed_.end();
  };
  std::erase_if(big, refused);
  std::erase_if(ups, refused);
  // Shop and AdOffer take the first match as the cheapest, so the sorting has to stay. It is
  // stable, so offers of equal price keep the order in which they were added.
  auto cheaper = [](const Offer& a, const Offer& b) { return a.price < b.price; };
  std::stable_sort(big.begin(), big.end(), cheaper);
  std::stable_sort(ups.begin(), ups.end(), cheaper);
}

// Buys until the persona has nothing it wants and can pay for. The offers are built afresh on each
// look, because a purchase changes prices and buttons. The limit of 20 looks makes sure the game
// gets to run on.
void Simulator::Shop() {
  const Persona& p = options_.persona;
  for (int look = 0; look < 20; ++look) {
    std::vector<Offer> big, ups;
    Offers(big, ups);
    double cheapest = kCap * 1e6;
    for (const auto& o : big) cheapest = std::min(cheapest, o.price);
    for (const auto& o : ups) cheapest = std::min(cheapest, o.price);
    nextPrice_ = cheapest;
    // A price that reached the top of the int range no longer grows.
    for (const auto* list : {&big, &ups})
      for (const auto& o : *list)
        if (o.price >= kCap && capAt_ < 0) {
          capAt_ = t_;
          Note("price cap: " + o.what);
        }
    // Only the first look of a visit may watch an ad. The ad lets game time pass, so the lists in
    // hand are stale and a new look is needed.
    if (p.watchesAds && look == 0 && AdOffer(big, ups)) continue;
    const double money = Num("/Systems/Wallet", "Wallet._money");
    if (p.payback) {
      // The shortest payback among what it can afford now, or saves for the
      // shortest one overall when that is within reach.
      std::vector<Offer> all = big;
      all.insert(all.end(), ups.begin(), ups.end());
      // Payback is price divided by gain. An offer of 100 with gain 2 takes 50 s and beats one of
      // 30 with gain 0.5, which takes 60 s. If the best one is too dear the persona buys nothing
      // and waits, even when the second is affordable.
      const Offer* best = nullptr;
      for (const auto& o : all)
        if (o.gain > 0 && (best == nullptr || o.price / o.gain < best->price / best->gain))
          best = &o;
      if (best == nullptr || best->price > money) return;
      if (!Pay(*best)) continue;
      continue;
    }
    if (p.managersFirst) {
      const Offer* manager = nullptr;
      // The list is sorted, so the first match is the cheapest manager. When none is affordable
      // the ordinary rules below apply.
      for (const auto& o : big)
        if ((o.kind == "manager" || o.kind == "seller manager") && o.price <= money) {
          manager = &o;
          break;
        }
      if (manager != nullptr) {
        Pay(*manager);
        continue;
      }
    }
    {
      const Offer* affordable = nullptr;
      for (const auto& o : big)
        if (o.price <= money) {
          affordable = &o;
          break;
        }
      if (affordable != nullptr) {
        Pay(*affordable);
        continue;
      }
      // With a goal in view, upgrades may cost only a share of it, so that they do not eat the
      // savings. With no goal left the limit stays out of reach and an affordable upgrade is
      // bought.
      double limit = kCap * 1e6;
      if (!big.empty()) {
        const double rate = IncomeRate();
        // At a price of 1000, 400 in the wallet and 10 a second, the goal is 60 s away. If
        // saveSeconds is at least that, nothing else is bought. With an unknown rate the persona
        // does not save.
        if (rate > 0 && (big[0].price - money) / rate <= p.saveSeconds) return;  // saving
        if (p.buysPacks && rate > 0 && BuyPack(big[0].price - money)) continue;
        limit = p.goalShare * big[0].price;
      }
      if (ups.empty() || ups[0].price > money || ups[0].price > limit) return;
      Pay(ups[0]);
    }
  }
}

void Simulator::LevelUp() {
  if (!Shown("/Ui/Hud/LevelUp")) return;
  if (!Press("/Ui/Hud/LevelUp")) return;
  // The label has to stay in place while the frames run, because the reward is paid during them
  // and not by the press. OnMoney still sorts out the sales made in that time.
  source_ = "level";
  Frames(1.3);  // the reward comes 1.2 s after the level-up
  source_ = "sales";
}

// The windows the game opens by itself: offline earnings, the daily bonus,
// a level's special reward. The persona takes what they give.
void Simulator::Popups() {
  const Persona& p = options_.persona;
  // The earnings of the time away wait behind a button of the interface.
  if (!Drawn("/Ui/Windows/Offline") && Drawn("/Ui/OfflineButton")) Press("/Ui/OfflineButton");
  if (Drawn("/Ui/Windows/Offline")) {
    source_ = "offline";
    // An ad watcher tries the doubled payout first and falls back to the plain one if that button
    // refuses.
    if (!(p.watchesAds && Press("/Ui/Windows/Offline/Double"))) Press("/Ui/Windows/Offline/Collect");
    source_ = "sales";
  }
  if (Drawn("/Ui/Windows/Daily")) {
    source_ = "daily";
    // The milestone depends on money really having come in, since closing the window alone proves
    // nothing.
    const double before = incomeTotal_["daily"];
    Press("/Ui/Windows/Daily/Close");
    if (incomeTotal_["daily"] > before) Note("daily bonus");
    source_ = "sales";
  }
  if (Drawn("/Ui/Windows/Reward/Claim")) {
    source_ = "level";
    Press("/Ui/Windows/Reward/Claim");
    source_ = "sales";
  }
  if (p.watchesAds) {
    // Every rewarded offer on screen.
    for (const char* offer : {"/Ui/Windows/FreeMoney/Watch", "/Ui/Hud/AdOffer", "/Ui/Hud/Gift"})
      WatchAd(offer);
    if (Drawn("/Ui/Windows/FreeMoney")) Press("/Ui/Windows/FreeMoney/Close");
  }
}

// Watches the rewarded ad behind the button at `path`: the game runs on while
// it plays, then the network closes it and the reward comes.
bool Simulator::WatchAd(const std::string& path) {
  if (!Drawn(path) || !Press(path)) return false;
  // The label is still "sales" while the ad plays, because the shop may go on selling. It changes
  // to "ads" just before the ad is closed, when the reward is due.
  Frames(kAdSeconds);
  source_ = "ads";
  // The game's own ad closes from its button once its countdown is over; a
  // network's ad closes by itself.
  static const std::string close = "/Monetisation/Ads/Overlay/Close";
  if (Drawn(close)) {
    Press(close);
  } else {
    std::string why;
    session_->ads().ScriptHidden(why);
  }
  // One more second under the "ads" label catches a reward that is paid a little after closing.
  // The counter then counts ads watched, whether or not a reward came.
  Frames(1);
  source_ = "sales";
  ++adsWatched_;
  return true;
}

// The upgrade, hire and expansion windows offer their purchase for an ad as
// well: the ad watcher takes a manager or the next expansion that way as soon
// as one is on offer, otherwise the cheapest upgrade whose window has the
// offer, an ad a look.
bool Simulator::AdOffer(const std::vector<Offer>& big, const std::vector<Offer>& ups) {
  // Finds the window from the second press of an offer: "/Ui/Windows/Truck/Buy" gives
  // "/Ui/Windows/Truck". Offers with a single press, such as a new line, have no window and give
  // an empty string.
  auto window = [](const Offer& o) -> std::string {
    static const std::string prefix = "/Ui/Windows/", buy = "/Buy";
    if (o.presses.size() < 2) return "";
    const std::string& b = o.presses[1];
    if (!b.starts_with(prefix) || !b.ends_with(buy)) return "";
    return b.substr(0, b.size() - buy.size());
  };
  const Offer* pick = nullptr;
  // This list is separate from failed_, so an offer that cannot be had for an ad can still be
  // bought with money.
  auto refused = [this](const Offer& o) {
    return std::find(adRefused_.begin(), adRefused_.end(), std::make_pair(o.what, o.price)) !=
           adRefused_.end();
  };
  for (const auto& o : big)
    if ((o.kind == "manager" || o.kind == "seller manager" || o.kind == "expansion") &&
        !window(o).empty() && !refused(o)) {
      pick = &o;
      break;
    }
  if (pick == nullptr)
    for (const auto& o : ups)
      if (o.kind == "upgrade" && !window(o).empty() && !refused(o)) {
        pick = &o;
        break;
      }
  if (pick == nullptr) return false;
  const std::string w = window(*pick);
  Press(pick->presses[0]);
  const Offer taken = *pick;
  // The ad is tried only when the window shows its button. The window is closed afterwards if it
  // is still drawn, so it does not stay open over the game.
  const bool watched = Drawn(w + "/Ads") && WatchAd(w + "/Ads");
  if (Drawn(w + "/Close")) Press(w + "/Close");
  // The reward came when the offer is gone or its price moved on.
  std::vector<Offer> big2, ups2;
  // The offers are read again, because the reward shows only in the game's state: the same name at
  // the same price means that nothing was given.
  if (watched) Offers(big2, ups2);
  bool rewarded = watched;
  for (const auto* list : {&big2, &ups2})
    for (const auto& o : *list)
      if (o.what == taken.what && o.price == taken.price) rewarded = false;
  if (rewarded && taken.kind != "upgrade") Note(taken.what + " for an ad");
  if (!rewarded) adRefused_.emplace_back(taken.what, taken.price);
  // Tells Shop whether time passed, not whether the reward came. A pick without an ad button gives
  // false, and Shop goes on with the lists it has.
  return watched;
}

// Buys the smallest money pack that covers the shortfall for the next big
// purchase through the shop's pack window, and pays for it in the store's
// dialog; none when no pack covers it, and one at most every while.
bool Simulator::BuyPack(double shortfall) {
  const Persona& p = options_.persona;
  if (played_ - lastPack_ < p.packEverySeconds) return false;
  int pack = -1;
  // Takes the first pack that is large enough, which is the smallest only as long as the packs are
  // numbered by rising amount.
  for (int i = 0; i < Purchaser::kPackCount && pack < 0; ++i)
    if (Purchaser::PackMoney(i) >= shortfall) pack = i;
  if (pack < 0) return false;
  // The time is noted before the window opens, so a failed attempt also has to wait
  // packEverySeconds before the next one.
  lastPack_ = played_;
  static const std::string window = "/Ui/Windows/Packs";
  if (!Press("/Ui/Hud/ShopButton")) return false;
  Frames(kStep);  // the window opens; the player looks at it
  bool bought = false;
  if (Drawn(window) && !Drawn(window + "/Loading") &&
      Press(window + "/Buy" + std::to_string(pack))) {
    source_ = "packs";
    const double before = incomeTotal_["packs"];
    std::string why;
    // Confirming is expected to pay out within this call: the "packs" total is compared right
    // before and after it to tell whether the purchase went through.
    session_->purchases().ConfirmPending(why);
    bought = incomeTotal_["packs"] > before;
    source_ = "sales";
  }
  // Closed in either case, so that a failed purchase does not leave the window open.
  Press(window + "/Close");
  if (!bought) return false;
  ++packsBought_;
  Note("money pack " + std::to_string(std::llround(Purchaser::PackMoney(pack))));
  return true;
}

// Makes at most one move for the step the game reports, and does nothing on steps without a case.
// Step then runs the frames in which the game can move on, so a refused move is simply tried again
// at the next call.
void Simulator::Tutorial() {
  const int step = static_cast<int>(Num("/Ui/Tutorial", "Tutorial._steps"));
  switch (step) {
    case 0:
      Press("/Ui/Tutorial/Next");
      break;
    case 2:
      Tap("/Factory/Line0/Machine");
      break;
    case 3:
      Tap("/Factory/Line0/Truck");
      break;
    case 4:
      if (Num("/Logistics/MainStorage", "MainStorage.mainStorage") >= 1) Press("/Shop/Line0/Sell");
      break;
    case 5:
      if (Num("/Systems/Wallet", "Wallet._money") >= Num("/Shop/Line0", "ShopLine.costUpgrade"))
        Pay({0, "seller 1", "upgrade", {"/Shop/Line0/UpgradeSeller", "/Ui/Windows/Seller/Buy"}});
      break;
    case 6:
      Press("/Ui/Windows/Seller/Close");
      Press("/Ui/Tutorial/Next");
      break;
    case 7:
      if (!sellers_[0] &&
          Num("/Systems/Wallet", "Wallet._money") >= Num("/Shop/Line0", "ShopLine.coastSellerManager")) {
        const std::size_t before = purchases_.size();
        Pay({0, "seller manager of checkout 1", "seller manager",
             {"/Shop/Line0/HireManager", "/Ui/Windows/ShopManager/Buy"}});
        // Set by hand because Offers does not run during the tutorial. The second test covers a
        // manager who is there although the wallet did not fall.
        sellers_[0] = purchases_.size() > before ||
                      Num("/Shop/Line0", "ShopLine._sellingManager") > 0;
      } else {
        // Work earns the money for the manager, and keeps the shop going once the manager is
        // hired.
        Work();
      }
      break;
    default:
      break;
  }
}

// The order matters: Watch records the state before anything is changed, and Shop comes before
// Work so that Work sees fresh flags. Time moves on mainly in the last call, so without it the
// loop in Run could not end.
void Simulator::Step() {
  Watch();
  if (!tutorialDone_) {
    if (session_->store().HasKey("TutorialDone")) {
      tutorialDone_ = true;
      Note("tutorial");
    } else {
      Tutorial();
    }
  }
  if (tutorialDone_) {
    Popups();
    // Shopping rebuilds the full list of offers, so it runs once a played second, while the other
    // actions run at each step.
    if (played_ - lastShop_ >= kShopEvery) {
      lastShop_ = played_;
      Shop();
    }
    Work();
  }
  LevelUp();
  Frames(kStep);
}

// Away: the game quits, the clock runs on, and the game starts again on the
// same save; the reminders that fell due meanwhile are counted.
void Simulator::Away(double seconds) {
  // The clock may move only between quitting and restarting, so that the game meets the gap as
  // time away.
  session_->Quit();
  session_->manualClock()->Advance(seconds);
  reminders_ += static_cast<int>(session_->notifications().DueBy(session_->clock().Now()).size());
  const double until = t_ + seconds;
  // Fills the absence with one sample a minute, repeating the last known money and showing no
  // income. Their stock list stays empty, which the CSV writes as zeros. A sample due exactly at
  // the return is left to Watch.
  while (nextSample_ < until) {
    Sample s;
    s.t = nextSample_;
    s.money = samples_.empty() ? 0 : samples_.back().money;
    s.level = level_ + 1;
    s.nextPrice = nextPrice_;
    for (const char* k : kSources) s.income[k] = 0;
    s.limit = "away";
    samples_.push_back(s);
    nextSample_ += 60;
  }
  t_ = until;
  // The cached handles point into the scene that is about to be replaced, so they must go before
  // anything is read again. The wallet is new as well, hence the call to Listen after the restart.
  fields_.clear();
  auto errors = session_->Restart();
  if (!errors.empty()) throw std::runtime_error("the scene failed to start again: " + errors.front());
  Listen();
}

void Simulator::Listen() {
  GameObject* o = session_->scene().FindPath("/Systems/Wallet");
  Wallet* wallet = o != nullptr ? o->GetComponent<Wallet>() : nullptr;
  if (wallet == nullptr) throw std::runtime_error("the scene has no /Systems/Wallet");
  // Starting from the present balance keeps the opening money, or the money restored from a save,
  // from being counted as income.
  lastMoney_ = wallet->GetMoney();
  wallet->MoneyChange.AddListener(*wallet, [this](double balance) { OnMoney(balance); });
}

// ---------------------------------------------------------------- the run
int Simulator::Run(std::ostream& err) {
  // Returns 0 when the run and its files succeed and 2 on any failure, with the reason on err.
  // Exceptions from reading the scene or restarting it end up in the handler below.
  std::string error;
  session_ = GameSession::Create(sessionOptions_, types_, error);
  if (!session_) {
    err << "dulcora: " << error << "\n";
    return 2;
  }
  if (auto errors = session_->Start(); !errors.empty()) {
    err << "dulcora: the scene failed to load: " << errors.front() << "\n";
    return 2;
  }
  try {
    Listen();
    Frames(2.0 / sessionOptions_.timing.frameRate);
    const Persona& p = options_.persona;
    const double session = p.sessionMinutes * 60;
    const double every = p.everyHours * 3600;
    double sessionStart = 0;
    while (t_ < options_.seconds) {
      // A session length of 0 means play without breaks. The first ten minutes are not cut short
      // while the tutorial is still open.
      if (session > 0 && t_ - sessionStart >= session && !(tutorialDone_ == false && t_ < 600)) {
        // Sessions are spaced from start to start. A casual player who starts at 0 leaves at 300
        // s, is away for 14100 s and returns at 14400 s, four hours later. The lower bound of 0
        // covers a session that outlasted the interval.
        const double away = std::max(0.0, sessionStart + every - t_);
        // An absence that would pass the end of the run is cut to fit, and no further session is
        // counted.
        if (t_ + away >= options_.seconds) {
          Away(options_.seconds - t_);
          break;
        }
        Away(away);
        sessionStart = t_;
        sessionStarts_.push_back(t_);
        ++sessions_;
        continue;
      }
      Step();
    }
    // The last step moved the time on after its own look, so one more look takes the sample that
    // may have fallen due.
    Watch();
  } catch (const std::exception& e) {
    err << "dulcora: simulate: " << e.what() << "\n";
    return 2;
  }
  return WriteOutputs(err) ? 0 : 2;
}

// ---------------------------------------------------------------- results
Json Simulator::Summary() const {
  Json m = Json::object();
  // A milestone can be noted more than once, as the daily bonus is, and only its first time is
  // kept.
  for (const auto& [t, what] : milestones_)
    if (!m.contains(what)) m[what] = t;
  Json income = Json::object();
  for (const char* k : kSources) income[k] = incomeTotal_.at(k);
  // Waits in played time: what a player sits through between purchases.
  double longest = 0, at = 0, last = 0;
  // The length of the wait is in played seconds, while the moment reported with it is calendar
  // time. The stretch after the last purchase is not counted.
  for (const auto& b : purchases_) {
    if (b.played - last > longest) {
      longest = b.played - last;
      at = b.t;
    }
    last = b.played;
  }
  // A session is rewarded when it brings a level, the daily bonus, a new
  // line, checkout, expansion or manager, or a milestone (its achievement).
  const Persona& p = options_.persona;
  int rewarded = 0;
  // Without a session length the whole run is one session, so the length is made practically
  // endless.
  const double length = p.sessionMinutes > 0 ? p.sessionMinutes * 60 : 1e18;
  for (double start : sessionStarts_) {
    bool any = false;
    // The two extra seconds take in what the last step notes, since it can start just before the
    // session's end and run past it.
    for (const auto& [t, what] : milestones_)
      if (t >= start && t < start + length + 2 && what != "first sale" && what != "tutorial" &&
          !what.starts_with("money pack"))
        any = true;
    for (const auto& b : purchases_)
      if (b.kind == "milestone" && b.t >= start && b.t < start + length + 2) any = true;
    rewarded += any;
  }
  Json s = {{"persona", p.name},
            {"seconds", t_},
            {"played", played_},
            {"sessions", static_cast<int>(sessionStarts_.size())},
            {"rewardedSessions", rewarded},
            {"reminders", reminders_},
            {"adsWatched", adsWatched_},
            {"packsBought", packsBought_},
            {"purchases", purchases_.size()},
            {"longestWait", longest},
            {"longestWaitAt", at},
            {"money", samples_.empty() ? 0.0 : samples_.back().money},
            {"level", level_ + 1},
            {"income", income},
            {"capAt", capAt_ >= 0 ? Json(capAt_) : Json(nullptr)},
            {"milestones", m}};
  return s;
}

bool Simulator::WriteOutputs(std::ostream& err) const {
  auto open = [&err](const std::string& path, std::ofstream& out) {
    out.open(path);
    if (!out) err << "dulcora: cannot write " << path << "\n";
    return static_cast<bool>(out);
  };
  // An empty path means that this output is not wanted. The first file that cannot be written
  // stops the rest, and Run returns 2.
  if (!options_.seriesCsv.empty()) {
    std::ofstream out;
    if (!open(options_.seriesCsv, out)) return false;
    out << "minute,money,sales,level_rewards,offline,daily_bonus,ads,packs,level,experience,"
           "next_price,"
        << "stock_main,stock_line1,stock_line2,stock_line3,stock_line4,stock_line5,limit,capped\n";
    for (const auto& s : samples_) {
      out << std::lround(s.t / 60) << "," << s.money;
      for (const char* k : kSources) out << "," << s.income.at(k);
      out << "," << s.level << "," << s.experience << "," << s.nextPrice;
      // Samples from time away have no stock values, so missing entries are written as 0 to keep
      // the columns aligned.
      for (std::size_t i = 0; i < 6; ++i) out << "," << (i < s.stock.size() ? s.stock[i] : 0);
      out << "," << s.limit << "," << (s.capped ? 1 : 0) << "\n";
    }
  }
  if (!options_.seriesJsonl.empty()) {
    std::ofstream out;
    if (!open(options_.seriesJsonl, out)) return false;
    for (const auto& s : samples_)
      out << Json{{"minute", std::lround(s.t / 60)}, {"money", s.money}, {"income", s.income},
                  {"level", s.level}, {"experience", s.experience}, {"nextPrice", s.nextPrice},
                  {"stock", s.stock}, {"limit", s.limit}, {"capped", s.capped}}
                 .dump()
          << "\n";
    // Purchases follow after all the samples, so the lines are not in order of time as a whole.
    // Readers can tell them by the "purchase" key. Their minute is a fraction, while that of a
    // sample is rounded.
    for (const auto& b : purchases_)
      out << Json{{"purchase", b.what}, {"kind", b.kind}, {"minute", b.t / 60},
                  {"price", b.price}, {"wait", b.wait}}
                 .dump()
          << "\n";
  }
  if (!options_.summaryJson.empty()) {
    std::ofstream out;
    if (!open(options_.summaryJson, out)) return false;
    out << Summary().dump(1) << "\n";
  }
  if (!options_.reportDir.empty()) {
    std::string error;
    if (!SimulationReport::Write(*this, options_.reportDir, error)) {
      err << "dulcora: " << error << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace dulcora
