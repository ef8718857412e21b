/*
 * Turns the command line into one run of the program and returns its exit status. RunCommandLine
 * declares the options, parses them, registers the component types and then branches on the chosen
 * subcommand, with Play as the last fall-through. Play and Simulate both build their session
 * through BuildSession, once the overrides are settled. Play starts the web server before it
 * touches the save, so that a damaged save can be replaced from the page, and afterwards
 * alternates between a PlayLoop and a reopened session whenever a page brings in a save. One
 * atomic stop flag links the server's signal callback to the loops that wait on it.
 */
#include "app/CommandLine.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>
#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/BalanceData.h"
#include "app/BalanceSweep.h"
#include "app/GameComponents.h"
#include "app/PlayLoop.h"
#include "app/PlayServer.h"
#include "app/Recorder.h"
#include "app/Replay.h"
#include "app/PlayerSettings.h"
#include "app/RecoveryLoop.h"
#include "app/SaveBackups.h"
#include "app/SaveTransfer.h"
#include "app/ScriptCommand.h"
#include "app/ScriptDriver.h"
#include "app/Simulator.h"
#include "app/TimeServer.h"
#include "core/GameBalance.h"
#include "host/TypeCatalog.h"
#include "host/TypeRegistry.h"
#include "platform/Culture.h"
#include "services/Settings.h"
#include "services/SqliteStore.h"
#include "services/SystemClock.h"

// POSIX leaves this declaration to the program. posix_spawnp needs it to give the child this
// process's environment, where the desktop's session variables are.
extern char** environ;

namespace {

using CommonOptions = dulcora::ScriptCommand::Common;

// False leaves the reason in error, which the callers print before they return 2. Play calls this
// a second time when it adds an override of its own.
bool BuildSession(const CommonOptions& o, dulcora::SessionOptions& s, std::string& error) {
  return dulcora::ScriptCommand::BuildSession(o, s, error);
}

// The save when none is named: the user's data directory, as desktop
// programs keep theirs.
std::string DefaultSavePath(std::string& error) {
  std::filesystem::path dir;
  // Only an absolute path counts, so an empty or relative XDG_DATA_HOME falls through to HOME:
  // /data gives /data/dulcora/save.db, while a relative data gives
  // $HOME/.local/share/dulcora/save.db.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    dir = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    dir = std::filesystem::path(home) / ".local" / "share";
  } else {
    error = "no HOME directory for the save; name one with --save";
    // The empty string is the sign of failure. Callers test for it and print error, so each such
    // return has to set error first.
    return {};
  }
  dir /= "dulcora";
  std::error_code ec;
  // With an error code this does not throw on a filesystem error, and a folder that is already
  // there is not an error.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + dir.string() + ": " + ec.message();
    return {};
  }
  return (dir / "save.db").string();
}

// Hands the address to the desktop's browser; failing that, the printed
// address is there to copy.
void OpenBrowser(const std::string& url) {
  // The address is handed over as one argument with no shell between, so characters such as & or ?
  // in it reach xdg-open unchanged. The list must end in a null pointer.
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, 0 for success, and does not report through
  // errno.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
      0) {
    std::cerr << "dulcora: cannot start xdg-open; open the address above in a browser\n";
    return;
  }
  // Somebody has to wait for the child, or it stays a zombie for as long as the server runs. The
  // thread does so without holding up the game, and takes pid by value because this function
  // returns before the child ends.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

// What the play subcommand alone accepts. The initial values double as "not given": an empty host,
// web or record and a negative port send Play to the settings, the built client or no recording.
struct PlayOptions {
  std::string host;
  // Negative means not given. 0 cannot serve for that, since it asks for any free port.
  int port = -1;
  std::string web;
  bool site = false;
  bool open = false;
  bool verbose = false;
  // 0 or less sets no limit in ServeSite's wait.
  double seconds = 0;
  std::string record;
  int checksumEvery = 60;
  bool restoreBackup = false;
};

// A save that does not open is named with its problem, and the newest backup
// that opens is offered: with --restore-backup it takes the save's place at
// once, else the page lists the backups to choose from. Either way the
// damaged file is kept aside as it was. False when the game cannot go on.
bool RecoverSave(const std::string& save, bool restore, dulcora::PlayServer& web,
                 const std::atomic<bool>& stop) {
  std::string why;
  // A save that does not exist yet is no damage: the game starts a new one. The store opened here
  // is only a probe and its result is not kept; the session opens the save again for itself.
  if (!std::filesystem::exists(save) || dulcora::SqliteStore::Open(save, why)) {
    if (restore) std::cout << "dulcora: the save opens; --restore-backup changes nothing\n";
    return true;
  }
  std::cerr << "dulcora: the save " << save << " does not open: " << why << "\n";
  const dulcora::SaveBackups backups(save);
  const auto newest = backups.NewestSound();
  // Without a backup that opens there is nothing to offer, so neither the flag nor the page is
  // tried and Play ends with status 2.
  if (!newest) {
    std::cerr << "dulcora: no backup of it opens (in " << backups.Folder().string()
              << "); the file is left as it is\n";
    return false;
  }
  if (!restore) {
    std::cerr << "dulcora: the newest backup that opens is from " << newest->time << ", with $"
              << newest->money << ": choose a backup in the page, or run again with "
              << "--restore-backup (the damaged save is kept aside as it is)\n";
    const auto urls = web.Urls();
    std::cout << "dulcora: open " << urls.front() << " to choose a backup" << std::endl;
    // The server is already running at this point, so the page can list the backups. The stop flag
    // goes along because this wait takes the place of the play loop, and its result decides
    // whether Play goes on.
    return dulcora::RecoveryLoop(web, save, why, stop, std::cout).Run();
  }
  std::filesystem::path aside;
  // On success aside holds the path the damaged file was moved to, for the message below. On
  // failure why, which held the reason the save did not open, is reused for the reason the restore
  // failed.
  if (!backups.Restore(newest->name, aside, why)) {
    std::cerr << "dulcora: " << why << "\n";
    return false;
  }
  std::cout << "dulcora: playing on the backup from " << newest->time << " ($" << newest->money
            << "); the damaged save is kept as " << aside.string() << "\n";
  return true;
}

// Where to open the game, and for whom.
void PrintAddresses(const dulcora::PlayServer& web) {
  // The first address is the main one, the same that OpenBrowser gets; the rest are printed as
  // alternatives. The list must hold at least one entry, since front() on an empty one is
  // undefined.
  const auto urls = web.Urls();
  std::cout << "dulcora: open " << urls.front() << "\n";
  for (std::size_t i = 1; i < urls.size(); ++i) std::cout << "dulcora:   or " << urls[i] << "\n";
  if (!web.loopbackOnly())
    std::cout << "dulcora: reachable from other machines of the network; the address carries "
                 "the access token\n";
}

// The standalone site alone: the game and its save live in the browser, so
// nothing here opens a save, takes its lock or runs a game; the server
// answers the site's files (and /Date.php) until stopped.
int ServeSite(dulcora::PlayServer& web, const dulcora::ServerOptions& server,
              const PlayOptions& play, const std::atomic<bool>& stop) {
  // The server was started before this call, so it is stopped here before the error status is
  // returned.
  if (!web.files().available()) {
    std::cerr << "dulcora: the standalone site is not built (" << server.webRoot.string()
              << "): run make site\n";
    web.Stop();
    return 2;
  }
  std::cout << "dulcora: serving the standalone site " << server.webRoot.string()
            << " (the game runs in the browser and keeps its save there)\n";
  PrintAddresses(web);
  std::cout << "dulcora: Ctrl-C stops" << std::endl;
  if (play.open) OpenBrowser(web.Urls().front());
  // The steady clock keeps the time limit right when the machine's wall clock is set forward or
  // back during the run.
  const auto start = std::chrono::steady_clock::now();
  while (!stop.load()) {
    if (play.seconds > 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >=
            play.seconds)
      break;
    // The flag and the limit are looked at about every 50 ms, so Ctrl-C is answered within that
    // time without a busy loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  web.Stop();
  return 0;
}

// Runs the live game. The order matters: settings, then the server, then the save's recovery, then
// the session, because the recovery page needs a running server and the session needs a save that
// opens. The common options are taken by value since an override may be added to them.
int Play(CommonOptions common, const PlayOptions& play, const dulcora::TypeRegistry& types) {
  std::string error;
  dulcora::SessionOptions s;
  if (!BuildSession(common, s, error)) {
    std::cerr << "dulcora: " << error << "\n";
    return 2;
  }
  // Declared before the server, which holds a callback with a reference to it: locals are
  // destroyed in reverse order, so the flag outlives the server.
  std::atomic<bool> stop{false};
  dulcora::ServerOptions server;
  // An option on the command line wins over the settings. The test on the port is >= 0, so --port
  // 0 is honoured as a choice and not taken for a missing one.
  server.host = play.host.empty() ? s.settings.GetString("server.host") : play.host;
  server.port = play.port >= 0 ? play.port : s.settings.GetInt("server.port");
  server.token = s.settings.GetString("server.token");
  // The standalone site (make site) runs the game in the browser; served
  // from here it gets the time server at its origin.
  const auto builtClient =
      std::filesystem::path(DULCORA_SOURCE_DIR) / (play.site ? "build/site" : "web/dist");
  server.webRoot = play.web.empty() ? builtClient : std::filesystem::path(play.web);
  // Answers in the same format as the timeserver subcommand, so a game can read its time from
  // either.
  server.dateText = [clock = std::make_shared<dulcora::SystemClock>()] {
    return dulcora::FormatDateInvariant(clock->Now(), "dd-MM-yyyy hh:mm:ss:tt");
  };
  server.onStopSignal = [&stop] { stop = true; };
  // The site's page runs its game in its own worker: no page talks to a game here.
  server.gameSocket = !play.site;
  dulcora::PlayServer web(server);
  if (!web.Start(error)) {
    std::cerr << "dulcora: " << error << "\n";
    return 2;
  }
  if (play.site) return ServeSite(web, server, play, stop);

  // The time server is this one unless the settings name another.
  const std::string localDate = web.LocalBase() + "/Date.php";
  // Only an address still at its default is replaced; any other one named in the settings is kept.
  // The last test saves a needless second build when the default already is this server's own
  // address. The address is asked for after Start, since with port 0 the port is not settled
  // earlier.
  if (s.settings.GetString("timeserver.url") ==
          dulcora::Settings::Defaults().GetString("timeserver.url") &&
      s.settings.GetString("timeserver.url") != localDate) {
    common.overrides.push_back("timeserver.url=" + localDate);
    if (!BuildSession(common, s, error)) {
      std::cerr << "dulcora: " << error << "\n";
      return 2;
    }
  }
  // The save is looked for in three places, the first that names one winning: --save, then
  // save.path in the settings, then the user's data directory.
  if (common.save.empty()) {
    s.savePath = s.settings.GetString("save.path");
    if (s.savePath.empty()) s.savePath = DefaultSavePath(error);
    if (s.savePath.empty()) {
      std::cerr << "dulcora: " << error << "\n";
      return 2;
    }
  }
  // This has to come before the first session is created, as that opens the same file. The server
  // is stopped on the way out because it has been running since before the check.
  if (!RecoverSave(s.savePath, play.restoreBackup, web, stop)) {
    web.Stop();
    return 2;
  }
  s.scripted = false;
  // The console is the server's; the game's own diagnostic lines go to a
  // file beside the save, and to the console too with --verbose.
  s.echoLog = play.verbose;
  // Only the extension changes, so /data/dulcora/save.db logs to /data/dulcora/save.log.
  s.logPath = std::filesystem::path(s.savePath).replace_extension(".log").string();
  // A recorded session keeps a clock of its own, which moves with the frames
  // and is set again whenever it falls a second away from the machine's, so
  // that its replay reads the same times.
  if (!play.record.empty()) s.clockStart = dulcora::SystemClock().Now();
  // The language the player picked in the page last time, unless this
  // command line picks one.
  s.savedCulture = common.culture.empty();
  const std::string scene = s.scenePath, save = s.savePath, logPath = s.logPath;
  // A save brought in from the page starts the game again from these.
  const dulcora::SessionOptions options = s;
  // Kept outside open() and the loop below, since each PlayLoop gets a pointer to it. It is opened
  // at the first start only; without --record it stays closed and the loop gets null.
  dulcora::Recorder recorder;
  // The game on the save as it is now; null once it has said why not.
  auto open = [&](bool first) -> std::unique_ptr<dulcora::GameSession> {
    // Each start gets a fresh copy, which leaves options whole for the next start after an import.
    auto session = dulcora::GameSession::Create(dulcora::SessionOptions(options), types, error);
    if (!session) {
      std::cerr << "dulcora: " << error << "\n";
      return nullptr;
    }
    // The recording is attached between Create and Start, while the session exists but has not yet
    // been started.
    if (first && !play.record.empty() &&
        !recorder.Open(play.record, *session, play.checksumEvery, error)) {
      std::cerr << "dulcora: " << error << "\n";
      return nullptr;
    }
    // The first run already writes amounts as the player chose.
    session->SetNotation(dulcora::PlayerSettings::Load(session->records()).notation);
    // An empty list means the session started. On errors the null return destroys the session made
    // above, so the caller never holds one that is half started.
    if (const auto errors = session->Start(); !errors.empty()) {
      for (const auto& e : errors) std::cerr << "dulcora: " << e << "\n";
      return nullptr;
    }
    // A backup at every start, beside the save.
    if (auto* file = dynamic_cast<dulcora::SqliteStore*>(&session->store())) {
      // Only a SQLite store can be backed up this way; with another kind the cast gives null and
      // the step is skipped. A failed backup is reported but does not keep the player from the
      // game.
      if (!dulcora::SaveBackups(save).Make(*file, error))
        std::cerr << "dulcora: no backup made: " << error << "\n";
    }
    return session;
  };
  auto session = open(true);
  if (!session) return 2;
  // A missing client is only a warning here, while ServeSite gives up in the same case: the game
  // runs in this process and can go on without the page's files.
  if (!web.files().available())
    std::cerr << "dulcora: the browser client is not built (" << server.webRoot.string()
              << "): run make play, or npm ci && npm run build in web/\n";
  std::cout << "dulcora: playing " << scene << " on the save " << save << " (its log: " << logPath
            << ")\n";
  PrintAddresses(web);
  std::cout << "dulcora: Ctrl-C stops" << std::endl;
  if (play.open) OpenBrowser(web.Urls().front());

  int status = 0;
  // Each turn plays one session to its end. The loop goes round again only when a page brought in
  // a save, no stop was asked for meanwhile and the session opened again.
  for (;;) {
    // Declared outside the inner block so that the path survives the PlayLoop. The block ends the
    // loop object before session.reset(), because the loop holds a reference to the session.
    std::optional<std::filesystem::path> incoming;
    {
      dulcora::PlayLoop loop(*session, web, stop, play.seconds, std::cout,
                             recorder.open() ? &recorder : nullptr);
      status = loop.Run();
      incoming = loop.importing();
    }
    session.reset();  // closes the save, and lets go of its lock
    // Without an incoming save this was the last session, and the loop's own status becomes the
    // program's.
    if (!incoming) break;
    // The page's save takes the place of this one as `dulcora save import`
    // puts it there (the current save backed up first), and the game starts
    // again on whichever is in place; the pages connect again to it.
    std::string note;
    // What the pages are told before they are disconnected: ok true when the save was taken,
    // otherwise ok false with the reason.
    nlohmann::json told = {{"type", "imported"}, {"ok", true}};
    // This needs the session closed, as it replaces the file the session had open. A refused
    // import is not fatal: the game is opened again on the old save.
    if (dulcora::SaveTransfer::Import(*incoming, save, note, error)) {
      std::cout << "dulcora: playing on the save the page brought in; " << note << std::endl;
    } else {
      std::cerr << "dulcora: the save the page brought in is not taken: " << error
                << "; the game goes on with the save as it was" << std::endl;
      told = {{"type", "imported"}, {"ok", false}, {"reason", error}};
    }
    std::error_code ec;
    // The incoming file is deleted whether it was taken or refused. A failure to delete it is
    // ignored, since the game can go on regardless.
    std::filesystem::remove(*incoming, ec);
    // The reason may quote text that is not valid UTF-8, such as a file name. The default handler
    // would throw on it; this one puts a replacement character in its place.
    web.CloseAll(told.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                 "the game starts again on the save");
    // A stop that came in while the save was being changed ends the run here, without opening a
    // session only to close it.
    if (stop.load()) break;
    session = open(false);
    if (!session) {
      status = 2;
      break;
    }
  }
  web.Stop();
  return status;
}

// What the simulate subcommand alone accepts. The two session figures use -1 for "not given",
// because 0 minutes is a real choice (no breaks); for hours, days and jobs 0 already means not
// given.
struct SimulateOptions {
  std::string persona = "attentive";
  double hours = 0;
  double days = 0;
  double sessionMinutes = -1;
  double everyHours = -1;
  std::string clock = "2026-12-23T10:00:00";
  std::string csv, jsonl, report, summary;
  std::vector<std::string> sweeps;
  std::vector<std::uint64_t> seeds;
  int jobs = 0;
  std::string balance;
  bool check = false;
  double checkDays = 0;
};

// The early pacing gates: the attentive player's first hour and a casual
// player's first days. Prints what fails; true when all hold.
bool CheckGates(const dulcora::Json& s, std::ostream& err) {
  std::vector<std::string> problems;
  const auto& m = s["milestones"];
  // A milestone fails when it was never reached as well as when it came too late; one exactly on
  // the limit passes. With a limit of 60, a first sale at 60.0 s holds and one at 60.5 s fails.
  auto before = [&](const std::string& what, double seconds) {
    if (!m.contains(what) || m[what].get<double>() > seconds)
      problems.push_back(what + " not within " + std::to_string(static_cast<int>(seconds)) + " s");
  };
  before("first sale", 60);
  before("tutorial", 300);
  if (s["persona"] == "casual") {
    // Within two days: the second line and checkout; every session brings
    // something; no wait longer than a session for the next purchase.
    before("line 2", 2 * 86400);
    before("checkout 2", 2 * 86400);
    if (s["rewardedSessions"].get<int>() < s["sessions"].get<int>())
      problems.push_back("only " + std::to_string(s["rewardedSessions"].get<int>()) + " of " +
                         std::to_string(s["sessions"].get<int>()) + " sessions brought a reward");
    // For a casual player with sessions of 5 minutes the limit is 300 s. Simulate puts
    // sessionSeconds into the summary, so it has to do that before this check.
    if (s["longestWait"].get<double>() > s["sessionSeconds"].get<double>())
      problems.push_back("a wait of " + std::to_string(s["longestWait"].get<double>()) +
                         " s played for a purchase, longer than a session");
  } else {
    before("line 2", 600);
    before("checkout 2", 900);
    before("line 3", 1800);
    before("line 4", 2700);
  }
  for (const auto& p : problems) err << "pacing check failed: " << p << "\n";
  return problems.empty();
}

// Either hands a whole sweep to child processes or plays one run here. The plain run layers its
// input in order: balance file, balance overrides, session settings, start of the clock, and last
// the scene prepared from all of them.
int Simulate(CommonOptions common, const SimulateOptions& o, const dulcora::TypeRegistry& types) {
  std::string error;
  auto persona = dulcora::Persona::Named(o.persona);
  if (!persona) {
    std::cerr << "dulcora: --persona: no persona " << o.persona << " (" << dulcora::Persona::Names()
              << ")\n";
    return 2;
  }
  // Tested with >= 0 so that an explicit 0 replaces the persona's own figure; only the untouched
  // -1 leaves it alone.
  if (o.sessionMinutes >= 0) persona->sessionMinutes = o.sessionMinutes;
  if (o.everyHours >= 0) persona->everyHours = o.everyHours;
  // Compared in minutes: 5-minute sessions started every 0.05 hours would begin 3 minutes apart
  // and overlap, so they are refused. With 0 minutes there are no breaks and nothing to fit.
  if (persona->sessionMinutes > 0 && persona->everyHours * 60 < persona->sessionMinutes) {
    std::cerr << "dulcora: a session (" << persona->sessionMinutes
              << " min) must fit between two starts (--every-hours)\n";
    return 2;
  }
  // balance.NAME=VALUE goes to the balance, every other --set to the settings.
  std::vector<std::string> balanceSets, settings;
  // rfind from position 0 can match only at the very start, which makes it a prefix test. The
  // prefix stays on the text; it is cut off where the balance is set.
  for (const auto& s : common.overrides)
    (s.rfind("balance.", 0) == 0 ? balanceSets : settings).push_back(s);

  // Days win over hours, and with neither the run is one hour: --days 2 --hours 5 gives 172800 s,
  // no option gives 3600 s.
  const double seconds = o.days > 0 ? o.days * 86400 : (o.hours > 0 ? o.hours : 1) * 3600;
  if (!o.sweeps.empty()) {
    std::vector<dulcora::BalanceSweep::Axis> axes;
    for (const auto& text : o.sweeps) {
      dulcora::BalanceSweep::Axis a;
      if (!dulcora::BalanceSweep::ParseAxis(text, a, error)) {
        std::cerr << "dulcora: " << error << "\n";
        return 2;
      }
      axes.push_back(a);
    }
    if (o.report.empty()) {
      std::cerr << "dulcora: a sweep writes its table and report in --report DIR\n";
      return 2;
    }
    // Rebuilds a command line for the child runs, so an option that is not added here does not
    // reach them. Optional ones are added only when given, which leaves the child's defaults in
    // force. The length always goes as hours: --days 2 becomes --hours 48.000000.
    std::vector<std::string> base = {"--persona", o.persona, "--hours", std::to_string(seconds / 3600),
                                     "--clock", o.clock};
    if (o.sessionMinutes >= 0) base.insert(base.end(), {"--session-minutes", std::to_string(o.sessionMinutes)});
    if (o.everyHours >= 0) base.insert(base.end(), {"--every-hours", std::to_string(o.everyHours)});
    if (!o.balance.empty()) base.insert(base.end(), {"--balance", o.balance});
    if (!common.scene.empty()) base.insert(base.end(), {"--scene", common.scene});
    if (!common.config.empty()) base.insert(base.end(), {"--config", common.config});
    if (common.fps != 0) base.insert(base.end(), {"--fps", std::to_string(common.fps)});
    // The unsplit list is passed on, balance entries with their prefix included, since each child
    // does the same split again.
    for (const auto& s : common.overrides) base.insert(base.end(), {"--set", s});
    // hardware_concurrency may return 0 when the number of cores is not known; at least one job is
    // needed.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int jobs = o.jobs > 0 ? o.jobs : cores;
    std::vector<std::uint64_t> seeds = o.seeds.empty() ? std::vector<std::uint64_t>{1} : o.seeds;
    dulcora::BalanceSweep sweep;
    // On Linux /proc/self/exe is the running program itself, so the children are this same binary
    // wherever it lies and whatever the PATH says.
    return sweep.Run("/proc/self/exe", base, axes, seeds, jobs, o.report, std::cout, std::cerr);
  }

  dulcora::BalanceData balance;
  const std::string balancePath =
      o.balance.empty()
          ? (std::filesystem::path(DULCORA_SOURCE_DIR) / "scene" / "balance.json").string()
          : o.balance;
  if (!balance.Load(balancePath, error)) {
    std::cerr << "dulcora: " << error << "\n";
    return 2;
  }
  // Applied after the file is loaded, so that these values win over it. The 8 is the length of
  // "balance.": for balance.price=3, Set gets price=3.
  for (const auto& s : balanceSets)
    if (!balance.Set(s.substr(8), error)) {
      std::cerr << "dulcora: --set " << s << ": " << error << "\n";
      return 2;
    }
  // From here on the list holds settings only. The balance entries have been used above and must
  // not reach BuildSession as settings.
  common.overrides = settings;
  dulcora::SessionOptions s;
  if (!BuildSession(common, s, error)) {
    std::cerr << "dulcora: " << error << "\n";
    return 2;
  }
  s.scripted = true;
  // A run from a save plays on a copy: the player's save stays as it is.
  std::filesystem::path saveCopy;
  if (!s.savePath.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(s.savePath, ec)) {
      std::cerr << "dulcora: --save: no save at " << s.savePath << "\n";
      return 2;
    }
    // The process id in the name keeps runs going on at the same time apart. A file left over from
    // an earlier process with the same id is overwritten.
    saveCopy = std::filesystem::temp_directory_path() /
               ("dulcora-simulate-" + std::to_string(getpid()) + ".db");
    std::filesystem::copy_file(s.savePath, saveCopy,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      std::cerr << "dulcora: --save: cannot copy " << s.savePath << ": " << ec.message() << "\n";
      return 2;
    }
    s.savePath = saveCopy.string();
  }
  // Deletes the copy on every return below, the error ones included, and does nothing when the
  // path is empty because no save was named. It is declared before the Simulator and so destroyed
  // after it. The error code keeps the destructor from throwing.
  struct RemoveCopy {
    std::filesystem::path path;
    ~RemoveCopy() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove(path, ec);
    }
  } removeCopy{saveCopy};
  s.clockStart = dulcora::DateTime::ParseIso(o.clock);
  if (!s.clockStart) {
    std::cerr << "dulcora: --clock: not an ISO 8601 local date-time: " << o.clock << "\n";
    return 2;
  }
  // The scene as the balance, overrides included, makes it.
  if (!balance.Prepare(s, error)) {
    std::cerr << "dulcora: " << error << "\n";
    return 2;
  }

  dulcora::SimulationOptions sim;
  sim.persona = *persona;
  sim.seconds = seconds;
  sim.seriesCsv = o.csv;
  sim.seriesJsonl = o.jsonl;
  sim.summaryJson = o.summary;
  sim.reportDir = o.report;
  if (!o.report.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(o.report, ec);
    if (ec) {
      std::cerr << "dulcora: cannot create " << o.report << ": " << ec.message() << "\n";
      return 2;
    }
    const std::filesystem::path dir = o.report;
    // The report folder only fills in paths that were not given. With --report out --csv a.csv the
    // table goes to a.csv, and the other two to out/series.jsonl and out/summary.json.
    if (sim.seriesCsv.empty()) sim.seriesCsv = (dir / "series.csv").string();
    if (sim.seriesJsonl.empty()) sim.seriesJsonl = (dir / "series.jsonl").string();
    if (sim.summaryJson.empty()) sim.summaryJson = (dir / "summary.json").string();
  }
  const auto started = std::chrono::steady_clock::now();
  dulcora::Simulator run(std::move(s), sim, types);
  const int status = run.Run(std::cerr);
  if (status != 0) return status;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  dulcora::Json summary = run.Summary();
  summary["wallSeconds"] = wall;
  summary["seed"] = s.seed;
  // Without breaks the whole run counts as one session, so its full length is used. CheckGates
  // measures the longest wait against this value.
  summary["sessionSeconds"] = persona->sessionMinutes > 0 ? persona->sessionMinutes * 60 : seconds;
  if (!sim.summaryJson.empty()) {
    std::ofstream out(sim.summaryJson);
    out << summary.dump(1) << "\n";
  }
  for (const auto& [t, what] : run.milestones()) {
    // Rounded to whole seconds first, so that the three parts agree: 3725.4 becomes 3725 and
    // prints as 1:02:05.
    const long sec = std::lround(t);
    std::printf("%3ld:%02ld:%02ld  %s\n", sec / 3600, sec % 3600 / 60, sec % 60, what.c_str());
  }
  // The factor is played time over real time: 3600 s played in 1.5 s prints 2400x. The lower bound
  // on wall avoids a division by zero.
  std::printf("%.0f s on the clock (%.0f played) simulated in %.1f s: %.0fx\n", seconds,
              summary["played"].get<double>(), wall, summary["played"].get<double>() / std::max(wall, 1e-9));
  // 1 tells a script that the run finished but a gate failed, apart from the 2 that this function
  // returns when a run cannot start.
  if (o.check) return CheckGates(summary, std::cerr) ? 0 : 1;
  return 0;
}

}  // namespace

// An empty registerMore is allowed and skipped. The types are registered ahead of the dispatch,
// because nearly every branch takes the registry.
int dulcora::RunCommandLine(int argc, char** argv,
                            const std::function<void(TypeRegistry&)>& registerMore) {
  CLI::App app{"Dulcora: a confectionery idle game"};
  app.require_subcommand(1);

  dulcora::ScriptCommand script(app);

  // CLI11 keeps references to the variables bound below and writes to them during the parse, so
  // they are locals of this function and must live until the chosen branch has used them.
  CommonOptions playOpts;
  PlayOptions playServer;
  auto* play = app.add_subcommand("play", "Run the game in real time and serve it to a browser");
  dulcora::ScriptCommand::AddCommon(*play, playOpts);
  play->add_option("--host", playServer.host,
                   "Address to listen on (default: server.host, 127.0.0.1); beyond loopback an "
                   "access token is required");
  play->add_option("--port", playServer.port, "Port (default: server.port, 8080; 0: any free one)")
      ->check(CLI::Range(0, 65535));
  play->add_option("--web", playServer.web, "The built client's folder (default: web/dist)");
  // Kept in a variable so that --record and --restore-backup can exclude it: with --site this
  // process has no session to record and no save to restore.
  auto* siteFlag = play->add_flag(
      "--site", playServer.site,
      "Serve only the standalone site (make site: the game and its save are in the browser; "
      "no game runs here)");
  play->add_flag("--open", playServer.open, "Open the game in the desktop's browser");
  play->add_flag("--verbose", playServer.verbose,
                 "Also show the game's log on the console (it always goes to the file beside "
                 "the save)");
  play->add_option("--seconds", playServer.seconds,
                   "Stop after this many seconds (default: run until stopped)");
  play->add_option("--record", playServer.record,
                   "Write the session down in FILE, for dulcora replay")
      ->excludes(siteFlag);
  play->add_option("--checksum-every", playServer.checksumEvery,
                   "With --record: a checksum of the state every N frames (default 60)")
      ->check(CLI::Range(1, 1000000));

  std::string replayFile;
  auto* replay = app.add_subcommand(
      "replay", "Play a recorded session headless and tell whether it comes out the same");
  replay->add_option("file", replayFile, "The recording (dulcora play --record FILE)")->required();
  play->add_flag("--restore-backup", playServer.restoreBackup,
                 "When the save does not open, play on its newest backup that does (the "
                 "damaged save is kept aside)")
      ->excludes(siteFlag);

  std::string transferSave;
  std::string transferFile;
  auto* saveCmd = app.add_subcommand("save", "Export the save to a file, or import one");
  saveCmd->require_subcommand(1);
  auto* exportCmd = saveCmd->add_subcommand("export", "Write a copy of the save to FILE");
  auto* importCmd = saveCmd->add_subcommand(
      "import", "Play on a copy of FILE from now on (the current save is backed up first)");
  // Both subcommands can share the two variables, since only one of them can be chosen in a run.
  for (auto* c : {exportCmd, importCmd}) {
    c->add_option("file", transferFile, "The file")->required();
    c->add_option("--save", transferSave, "The save (default: the one dulcora play uses)");
  }


  std::string timeHost = "127.0.0.1";
  int timePort = 8080;
  auto* timeserver = app.add_subcommand(
      "timeserver", "Serve GET /Date.php with this machine's local time, until stopped");
  timeserver->add_option("--host", timeHost, "Address to bind (default 127.0.0.1)");
  timeserver->add_option("--port", timePort, "Port (default 8080, the default time-server URL)")
      ->check(CLI::Range(0, 65535));
  CommonOptions simOpts;
  SimulateOptions simulate;
  auto* sim = app.add_subcommand(
      "simulate", "Play the game scene headless as a simulated player and measure its balance");
  dulcora::ScriptCommand::AddCommon(*sim, simOpts);
  sim->add_option("--persona", simulate.persona,
                  std::string("Who plays: ") + dulcora::Persona::Names() + " (default attentive)");
  sim->add_option("--hours", simulate.hours, "Hours on the clock to simulate (default 1)");
  sim->add_option("--days", simulate.days, "Days on the clock to simulate");
  sim->add_option("--session-minutes", simulate.sessionMinutes,
                  "Minutes a session lasts (casual 5, idle 3; 0: no breaks)");
  sim->add_option("--every-hours", simulate.everyHours,
                  "Hours from one session's start to the next (casual 4, idle 12)");
  sim->add_option("--clock", simulate.clock, "Start of the local clock (default 2026-12-23T10:00:00)");
  sim->add_option("--csv", simulate.csv, "Write the time series (a row a game minute) as CSV");
  sim->add_option("--jsonl", simulate.jsonl, "Write the time series and purchases as JSON lines");
  sim->add_option("--summary", simulate.summary, "Write the milestones and figures as JSON");
  sim->add_option("--report", simulate.report,
                  "Write the HTML report (and the series) in this folder");
  sim->add_option("--balance", simulate.balance, "The balance file (default scene/balance.json)");
  sim->add_option("--sweep", simulate.sweeps,
                  "balance.NAME=A,B,C: run every combination (with every seed) in parallel");
  // The delimiter lets one argument carry several seeds: --seeds 1,2,3 gives three.
  sim->add_option("--seeds", simulate.seeds, "Seeds of a sweep's runs (default 1)")->delimiter(',');
  sim->add_option("--jobs", simulate.jobs, "Parallel runs of a sweep (default: the cores)")
      ->check(CLI::Range(1, 256));
  sim->add_flag("--check", simulate.check, "Check the early pacing gates; exit 1 if one fails");

  auto* describe = app.add_subcommand(
      "describe", "Print every component type a scene may use, with its fields and operations");

  // This macro returns from the function when parsing throws, which covers --help as well as bad
  // options, so nothing below runs in those cases.
  CLI11_PARSE(app, argc, argv);

  dulcora::TypeRegistry types;
  dulcora::RegisterHostComponents(types);
  if (registerMore) registerMore(types);
  dulcora::RegisterGameComponents(types);

  std::string error;
  if (*timeserver) {
    // Stop signals are taken by sigwait below; block them before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the mask of the one that starts them. If a thread had these signals
    // unblocked, their default action would end the process before sigwait could take them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    dulcora::TimeServer server(timeHost, timePort, [clock = dulcora::SystemClock()] {
      return dulcora::FormatDateInvariant(clock.Now(), "dd-MM-yyyy hh:mm:ss:tt");
    });
    std::string why;
    if (!server.Start(why)) {
      std::cerr << "dulcora: " << why << "\n";
      return 2;
    }
    // The port is asked of the server and not read from timePort, because with --port 0 it is
    // known only after the start.
    std::cout << "dulcora: time server at http://" << timeHost << ":" << server.port()
              << "/Date.php; Ctrl-C stops" << std::endl;
    int signal = 0;
    sigwait(&stopSignals, &signal);
    return 0;
  }
  if (*replay) return dulcora::Replay::Run(replayFile, types, std::cout, std::cerr);
  if (*saveCmd) {
    // The same order as in Play: the option, then save.path, then the data directory, so that
    // without options both work on the same file.
    std::string save = transferSave;
    if (save.empty()) {
      auto settings = dulcora::Settings::Load("", {}, error);
      if (settings) save = settings->GetString("save.path");
      if (save.empty()) save = DefaultSavePath(error);
      if (save.empty()) {
        std::cerr << "dulcora: " << error << "\n";
        return 2;
      }
    }
    if (*exportCmd) {
      if (!dulcora::SaveTransfer::Export(save, transferFile, error)) {
        std::cerr << "dulcora: " << error << "\n";
        return 2;
      }
      std::cout << "dulcora: the save " << save << " is copied to " << transferFile << "\n";
      return 0;
    }
    std::string note;
    if (!dulcora::SaveTransfer::Import(transferFile, save, note, error)) {
      std::cerr << "dulcora: " << error << "; the save is as it was\n";
      return 2;
    }
    std::cout << "dulcora: the save " << save << " is now a copy of " << transferFile;
    // The note is an optional remark from the import; the line ends cleanly without it.
    if (!note.empty()) std::cout << "; " << note;
    std::cout << "\n";
    return 0;
  }
  if (*describe) {
    std::cout << dulcora::DescribeTypes(types).dump(1) << "\n";
    return 0;
  }
  if (*sim) return Simulate(simOpts, simulate, types);
  if (script.chosen()) return script.Run(types);

  // The parser demands a subcommand and the others have returned by now, so only play is left.
  return Play(playOpts, playServer, types);
}
