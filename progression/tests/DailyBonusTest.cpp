// Consecutive days counted against the time server's clock, the reward
// window and the day boosts.
#include "progression/DailyBonus.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/PlayServer.h"
#include "core/GameBalance.h"
#include "host/SoundSource.h"
#include "logistics/MainStorage.h"
#include "platform/Culture.h"
#include "platform/Store.h"
#include "progression/GameUI.h"
#include "progression/tests/ProgressionScene.h"
#include "services/CurlHttpClient.h"
#include "services/Settings.h"
#include "shop/ShopLine.h"

namespace dulcora {
namespace {

// The server's time of most checks below: 23 December 2026, 10:00:00.
const DateTime kServerNow = DateTime::FromCivil(2026, 12, 23, 10, 0, 0);

// Uses the pattern of DailyBonus itself, so saved dates and server replies have the shape the
// check parses: 23 December 2026, 10:00 becomes "23-12-2026 10:00:00:AM", zero-padded on a
// twelve-hour clock.
std::string ServerText(DateTime when) {
  return FormatDateInvariant(when, DailyBonus::kServerDatePattern);
}

class DailyBonusTest : public ProgressionScene {
 protected:
  DailyBonus& bonus() { return Get<DailyBonus>("/Bonus"); }
  // A start whose time check the server answers with that text.
  void StartAnswered(const std::string& reply, const std::string& cultureName = "en-US") {
    // The request goes out while the scene starts, so the reply is queued first; the Step after
    // the start is the frame in which the bonus handles it.
    http.Reply(reply);
    RunFixture("daily", cultureName);
    host->Step();
  }
  // A saved game at that day, last counted at that server time.
  void Saved(int day, DateTime playDate) {
    // The old run has to end before the store is replaced, or what it saves on quitting could land
    // in the new game's data. On the first call of a test there is no host yet.
    if (host) host->Quit();
    store = MemoryStore();
    store.SetInt("_bonusDay", day);
    store.SetString("PlayDate", ServerText(playDate));
  }
  // activeSelf, not activeInHierarchy: the marks are also checked while the window around them is
  // closed.
  bool Marked(int day) { return At("/Bonus/Window/Day" + std::to_string(day)).activeSelf(); }
  bool Highlighted(int day) { return At("/Bonus/Window/Focus" + std::to_string(day)).activeSelf(); }
  // Days 0 to `day` marked, the slot after it highlighted, nothing else.
  void ExpectMarks(int day) {
    // There is one more Focus slot than there are Day marks, because the highlight runs one ahead:
    // day 3 means Day0 to Day3 marked and Focus4 lit, and day 7 would light Focus8.
    for (int d = 0; d < 8; ++d) EXPECT_EQ(Marked(d), d <= day) << d;
    for (int d = 0; d < 9; ++d) EXPECT_EQ(Highlighted(d), d == day + 1) << d;
  }
  // Reading the log also empties it, so a second call sees just the lines written since the first.
  bool Logged(const std::string& line) {
    const std::vector<std::string> lines = Log();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(DailyBonusTest, TheFirstCheckOfANewGameOnlyNotesThePlayDate) {
  RunFixture("daily");
  EXPECT_EQ(http.Requests(), std::vector<std::string>{settings.GetString("timeserver.url")});
  // Asking leaves the store alone; the date is written once the answer has been handled in a
  // frame.
  EXPECT_FALSE(store.HasKey("PlayDate"));
  http.Reply("23-12-2026 10:00:00:AM");
  host->Step();
  EXPECT_EQ(store.GetString("PlayDate"), "23-12-2026 10:00:00:AM");
  EXPECT_TRUE(Logged("23-12-2026 10:00:00:AM"));
  // TutorialDone is not set in this store, so the window stays closed although the play date and
  // the marks are already updated.
  EXPECT_FALSE(Shown("/Bonus/Window"));
  EXPECT_EQ(bonus()._bonusDay, 0);
  EXPECT_EQ(bonus()._newDate, kServerNow);
  ExpectMarks(0);

  // With the tutorial done the first day's bonus is offered.
  host->Quit();
  store = MemoryStore();
  store.SetInt("TutorialDone", 1);
  StartAnswered("23-12-2026 09:05:09:PM");
  EXPECT_EQ(store.GetString("PlayDate"), "23-12-2026 09:05:09:PM");
  EXPECT_TRUE(Shown("/Bonus/Window"));
  Press("/Bonus/Window/Close");
  EXPECT_EQ(Money(), 100);
  EXPECT_FALSE(Shown("/Bonus/Window"));
}

// The table separates whole days from the remaining hours. An hours part of 17 or more counts a
// day whatever the days part is, so 2 days 20 hours counts. Otherwise exactly one day counts, two
// or more reset, and less than a day or a negative span changes nothing.
TEST_F(DailyBonusTest, TheSpanSincePlayDateCountsADayResetsOrLeavesTheCounter) {
  enum class Outcome { Nothing, Counted, Reset };
  struct Case {
    const char* what;
    double hoursSincePlayDate;
    Outcome outcome;
  };
  const Case cases[] = {
      {"10 hours", 10, Outcome::Nothing},
      {"16 hours 59", 16 + 59.0 / 60, Outcome::Nothing},
      {"17 hours", 17, Outcome::Counted},
      {"20 hours", 20, Outcome::Counted},
      {"1 day", 24, Outcome::Counted},
      {"1 day 2 hours", 26, Outcome::Counted},
      {"1 day 17 hours", 41, Outcome::Counted},
      {"2 days 5 hours", 53, Outcome::Reset},
      {"2 days 20 hours", 68, Outcome::Counted},
      {"3 days 4 hours", 76, Outcome::Reset},
      {"6 days", 144, Outcome::Reset},
      {"the server 5 hours behind", -5, Outcome::Nothing},
      {"the server 2 days behind", -48, Outcome::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A negative span puts the play date after the server's time: -5 hours gives 15:00 against a
    // server at 10:00.
    const DateTime playDate = kServerNow.AddSeconds(-c.hoursSincePlayDate * 3600);
    // Starting from day 3 keeps the outcomes apart: 4 when counted, 0 when reset, 3 when
    // untouched.
    Saved(3, playDate);
    StartAnswered(ServerText(kServerNow));
    const int day = c.outcome == Outcome::Counted ? 4 : c.outcome == Outcome::Reset ? 0 : 3;
    EXPECT_EQ(bonus()._bonusDay, day);
    EXPECT_EQ(store.GetInt("_bonusDay"), day);
    // A reset opens the window too, offering day 0 again. Saved does not set TutorialDone, so with
    // a play date present the window does not wait for the tutorial.
    EXPECT_EQ(Shown("/Bonus/Window"), c.outcome != Outcome::Nothing);
    // Only a counted day moves the play date on, to the server's time.
    EXPECT_EQ(store.GetString("PlayDate"),
              ServerText(c.outcome == Outcome::Counted ? kServerNow : playDate));
    ExpectMarks(day);
  }
}

TEST_F(DailyBonusTest, AfterTheEighthDayTheCounterStartsOver) {
  // Twenty hours count a day, and the step past day 7 wraps to 0. Unlike a reset, this is a
  // counted day, so the play date moves on and the payout is that of day 0, 100.
  Saved(7, kServerNow.AddSeconds(-20 * 3600));
  StartAnswered(ServerText(kServerNow));
  EXPECT_EQ(bonus()._bonusDay, 0);
  EXPECT_TRUE(Shown("/Bonus/Window"));
  EXPECT_EQ(store.GetString("PlayDate"), ServerText(kServerNow));
  ExpectMarks(0);
  Press("/Bonus/Window/Close");
  EXPECT_EQ(Money(), 100);
}

TEST_F(DailyBonusTest, AResetKeepsTheOldPlayDateSoTheNextStartResetsAgain) {
  const DateTime old = kServerNow.AddSeconds(-(3 * 24 + 4) * 3600.0);
  Saved(4, old);
  StartAnswered(ServerText(kServerNow));
  EXPECT_EQ(bonus()._bonusDay, 0);
  EXPECT_EQ(store.GetString("PlayDate"), ServerText(old));
  // A day later: 4 days 4 hours from the same old date.
  host->Quit();
  // Started without Saved, so the store still holds the old play date and the counter of 0 from
  // the run before.
  StartAnswered(ServerText(kServerNow.AddSeconds(24 * 3600)));
  EXPECT_EQ(bonus()._bonusDay, 0);
  EXPECT_TRUE(Shown("/Bonus/Window"));
  // ... unless the hours part of the gap is above 16.
  host->Quit();
  // 76 hours plus 37 make 113, which is 4 days 17 hours: the hours part reaches 17, so the day is
  // counted from 0 to 1 and the play date finally moves.
  StartAnswered(ServerText(kServerNow.AddSeconds((24 + 13) * 3600.0)));
  EXPECT_EQ(bonus()._bonusDay, 1);
  EXPECT_EQ(store.GetString("PlayDate"), ServerText(kServerNow.AddSeconds((24 + 13) * 3600.0)));
}

TEST_F(DailyBonusTest, ClosingPaysTheDayAndGrantsItsBoost) {
  for (int day = 1; day <= 7; ++day) {
    SCOPED_TRACE(day);
    // Each round gets a fresh store one day short of the tested day, so money and experience start
    // at zero and the sums below are this day's payout alone: day 3 pays 100 * (3 + 1) = 400.
    Saved(day - 1, kServerNow.AddSeconds(-20 * 3600));
    StartAnswered(ServerText(kServerNow));
    ASSERT_EQ(bonus()._bonusDay, day);
    ShopLine& line = Get<ShopLine>("/Shop/Line0");
    MainStorage& storage = Get<MainStorage>("/Storage");
    Press("/Bonus/Window/Close");
    EXPECT_EQ(Money(), 100.0 * (day + 1));
    EXPECT_EQ(Get<GameUI>("/Hud")._currLevelExp, 100.0 * (day + 1));
    EXPECT_EQ(Get<SoundSource>("/Bonus").playCount(), 1);
    // Day 2 puts 20 into the storage, day 3 speeds the game up and day 5 doubles the seller
    // income, 15 to 30 a sale. Days 1, 4, 6 and 7 leave these values as they were.
    EXPECT_EQ(storage.MainStorages(), day == 2 ? 20 : 0);
    EXPECT_EQ(host->timeScale(), day == 3 ? 1.6f : 1.0f);
    EXPECT_EQ(GameBalance::Of(*app).SellerMultiplier, day == 5 ? 2 : 1);
    EXPECT_EQ(line.EarnMoney(), day == 5 ? 30 : 15);
    // The faster game lasts until the next scene load, the doubled income
    // until the application restarts.
    http.Reply(ServerText(kServerNow));
    // The queued reply repeats the time just saved as play date, so the gap is zero and the new
    // scene neither counts a day nor grants a boost again. The shop line is looked up anew after
    // each load.
    Reload();
    host->Step();
    EXPECT_EQ(host->timeScale(), 1.0f);
    EXPECT_EQ(Get<ShopLine>("/Shop/Line0").EarnMoney(), day == 5 ? 30 : 15);
    http.Reply(ServerText(kServerNow));
    Restart();
    EXPECT_EQ(Get<ShopLine>("/Shop/Line0").EarnMoney(), 15);
  }
}

TEST_F(DailyBonusTest, AFailedOrUnreadableCheckChangesNothing) {
  struct Case {
    const char* what;
    bool fails;
    std::string answer;
    std::string logged;
  };
  const Case cases[] = {
      {"offline", true, "Could not resolve host: time.example",
       "Ошибка Could not resolve host: time.example"},
      {"timed out", true, "GET http://127.0.0.1:8080/Date.php: Timeout was reached",
       "Ошибка GET http://127.0.0.1:8080/Date.php: Timeout was reached"},
      {"another format", false, "2026-12-23T10:00:00", "2026-12-23T10:00:00"},
      {"a trailing line break", false, "23-12-2026 10:00:00:AM\n", "23-12-2026 10:00:00:AM\n"},
      {"no such day", false, "31-02-2026 10:00:00:AM", "31-02-2026 10:00:00:AM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (host) host->Quit();
    store = MemoryStore();
    store.SetInt("TutorialDone", 1);
    // Drops lines left by the previous case, so the check below finds what this start logged.
    Log();
    if (c.fails) {
      http.Fail(c.answer);
    } else {
      http.Reply(c.answer);
    }
    RunFixture("daily");
    host->Step();
    // A failed request is logged with a prefix before its error text; an answer is logged as
    // received, even when it cannot be read as a date. 31 February has the right shape but is no
    // date.
    EXPECT_TRUE(Logged(c.logged));
    EXPECT_FALSE(store.HasKey("PlayDate"));
    EXPECT_FALSE(Shown("/Bonus/Window"));
    // Even Day0 stays unmarked, which tells an aborted check from a successful one that ends at
    // day 0.
    EXPECT_FALSE(Marked(0));
    // The next start asks again.
    host->Quit();
    StartAnswered(ServerText(kServerNow));
    EXPECT_EQ(store.GetString("PlayDate"), ServerText(kServerNow));
  }
  // A play date that does not read ends the check too.
  Saved(2, kServerNow);
  // With the date Saved wrote, the 20 hour gap would have counted day 3; the unreadable text
  // leaves both the counter and itself in place.
  store.SetString("PlayDate", "yesterday");
  StartAnswered(ServerText(kServerNow.AddSeconds(20 * 3600)));
  EXPECT_EQ(bonus()._bonusDay, 2);
  EXPECT_EQ(store.GetString("PlayDate"), "yesterday");
  EXPECT_FALSE(Marked(0));
}

TEST_F(DailyBonusTest, TheDeviceClockAndCulturePlayNoPart) {
  for (const std::string cultureName : {"en-US", "de-DE", "ru-RU"}) {
    SCOPED_TRACE(cultureName);
    Saved(1, kServerNow.AddSeconds(-20 * 3600));
    // The device thinks it is a week later.
    clock.Set(kServerNow.AddSeconds(7 * 24 * 3600));
    StartAnswered(ServerText(kServerNow), cultureName);
    EXPECT_EQ(bonus()._bonusDay, 2);
    EXPECT_EQ(store.GetString("PlayDate"), "23-12-2026 10:00:00:AM");
    // And a day back: the server's time is all that counts.
    host->Quit();
    clock.Set(kServerNow.AddSeconds(-24 * 3600));
    // One hour after the play date saved by the first start, so nothing is counted and the day
    // stays 2.
    StartAnswered(ServerText(kServerNow.AddSeconds(3600)), cultureName);
    EXPECT_EQ(bonus()._bonusDay, 2);
  }
}

}  // namespace
}  // namespace dulcora

namespace dulcora {
namespace {

// The same check over the real HTTP path: the game's curl client asking the
// play server's time page on this machine.
class DailyBonusOverHttpTest : public DailyBonusTest {
 protected:
  void SetUp() override {
    ServerOptions o;
    o.host = "127.0.0.1";
    // Port 0 lets the system pick a free port, so the URL can be built after Start, from port().
    o.port = 0;
    o.dateText = [this] {
      const std::lock_guard<std::mutex> lock(mutex_);
      return serverText_;
    };
    server_ = std::make_unique<PlayServer>(o);
    std::string error;
    ASSERT_TRUE(server_->Start(error)) << error;
    UseUrl("http://127.0.0.1:" + std::to_string(server_->port()) + "/Date.php");
  }
  // The order matters: the services hold a plain pointer to the curl client, so the host and the
  // app go before it. The server is stopped while mutex_ and serverText_, which its callback uses,
  // still exist. It may already be gone when a test took it down itself.
  void TearDown() override {
    if (host) host->Quit();
    host.reset();
    app.reset();
    curl_.reset();
    if (server_) server_->Stop();
  }
  void AddServices(Services& s) override {
    curl_ = std::make_unique<CurlHttpClient>(queue, 1.0);
    s.http = curl_.get();
  }
  void UseUrl(const std::string& url) {
    std::string error;
    auto loaded = Settings::Load("", {"timeserver.url=" + url}, error);
    // A failed assertion leaves just this helper, before the empty result would be dereferenced;
    // the calling test runs on.
    ASSERT_TRUE(loaded) << error;
    settings = *loaded;
  }
  void Serve(DateTime when) {
    const std::lock_guard<std::mutex> lock(mutex_);
    serverText_ = ServerText(when);
  }
  // Frames until the check is over (a log line written), at most a few seconds.
  std::vector<std::string> FramesUntilLogged() {
    std::vector<std::string> lines;
    // Real time rather than the fixture's clock, because the answer travels over real sockets. If
    // nothing is logged in time the result is empty, and the callers' exact comparisons fail.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      host->Step();
      for (std::string& line : Log())
        if (line.rfind("SHOP LINES", 0) != 0) lines.push_back(std::move(line));
      if (!lines.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return lines;
  }

  std::unique_ptr<PlayServer> server_;
  std::unique_ptr<CurlHttpClient> curl_;
  std::mutex mutex_;
  std::string serverText_;
};

TEST_F(DailyBonusOverHttpTest, TheDaysAreCountedAgainstTheLocalTimeServer) {
  Serve(kServerNow);
  store.SetInt("TutorialDone", 1);
  RunFixture("daily");
  EXPECT_EQ(FramesUntilLogged(), std::vector<std::string>{"23-12-2026 10:00:00:AM"});
  EXPECT_EQ(store.GetString("PlayDate"), "23-12-2026 10:00:00:AM");
  EXPECT_TRUE(Shown("/Bonus/Window"));

  // The next evening.
  Serve(kServerNow.AddSeconds(20 * 3600));
  host->Quit();
  Restart();
  EXPECT_EQ(FramesUntilLogged(), std::vector<std::string>{"24-12-2026 06:00:00:AM"});
  // 10:00 plus 20 hours is 06:00 on the 24th: less than a full day, yet enough to count one.
  EXPECT_EQ(bonus()._bonusDay, 1);
  EXPECT_EQ(store.GetString("PlayDate"), "24-12-2026 06:00:00:AM");
  Press("/Bonus/Window/Close");
  // The first window was left without pressing Close, so its 100 was not paid; the 200 is day 1
  // alone.
  EXPECT_EQ(Money(), 200);
}

TEST_F(DailyBonusOverHttpTest, AServerThatCannotBeReachedOrAnswersLateIsAFailure) {
  // A port nobody listens on, and one that takes the connection but never answers.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(silent, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port field is still zero, so the system assigns one, which getsockname reads back below.
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // With no accept call, the system still completes connections into the backlog, so the client
  // connects and then waits for an answer that does not come.
  ASSERT_EQ(::listen(silent, 4), 0);
  socklen_t length = sizeof address;
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
  const int silentPort = ntohs(address.sin_port);
  // Read before the server is destroyed; once it has stopped, its former port serves as the one
  // with no listener.
  const int closedPort = server_->port();
  server_->Stop();
  server_.reset();

  for (const int port : {closedPort, silentPort}) {
    SCOPED_TRACE(port);
    if (host) host->Quit();
    store = MemoryStore();
    UseUrl("http://127.0.0.1:" + std::to_string(port) + "/Date.php");
    RunFixture("daily");
    const std::vector<std::string> lines = FramesUntilLogged();
    // Has to be an ASSERT, since lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(
        lines[0].rfind("Ошибка GET http://127.0.0.1:" + std::to_string(port) + "/Date.php: ", 0),
        0u)
        << lines[0];
    EXPECT_FALSE(store.HasKey("PlayDate"));
  }
  ::close(silent);
}

}  // namespace
}  // namespace dulcora
