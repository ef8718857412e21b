#include "app/CommandLine.h"

#include <spawn.h>
#include <sys/wait.h>

#include <pthread.h>
#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/GameComponents.h"
#include "app/PlayLoop.h"
#include "app/PlayServer.h"
#include "app/Recorder.h"
#include "app/Replay.h"
#include "app/ScriptDriver.h"
#include "app/TimeServer.h"
#include "host/TypeCatalog.h"
#include "host/TypeRegistry.h"
#include "platform/Culture.h"
#include "services/ManualClock.h"
#include "services/Settings.h"
#include "services/SystemClock.h"

extern char** environ;

namespace {

std::string DefaultScene() {
  // The game scene once it exists, the example scene until then.
  const std::filesystem::path root = DULCORA_SOURCE_DIR;
  const auto game = root / "scene" / "dulcora.json";
  if (std::filesystem::exists(game)) return game.string();
  return (root / "scene" / "example" / "example.json").string();
}

struct CommonOptions {
  std::string scene;
  std::string save;
  std::string culture;
  std::uint64_t seed = 0;
  int fps = 0;
  int physicsHz = 0;
  std::string config;
  std::vector<std::string> overrides;
};

void AddCommon(CLI::App& cmd, CommonOptions& o) {
  cmd.add_option("--scene", o.scene, "Scene file (default: the game scene)");
  cmd.add_option("--save", o.save, "Saved-state file (SQLite)");
  cmd.add_option("--culture", o.culture, "Culture: en-US, de-DE or ru-RU");
  cmd.add_option("--seed", o.seed, "Random seed");
  cmd.add_option("--fps", o.fps, "Frames per second")->check(CLI::Range(1, 1000));
  cmd.add_option("--physics-hz", o.physicsHz, "Physics steps per second")
      ->check(CLI::Range(1, 1000));
  cmd.add_option("--config", o.config, "Settings file (default: config/dulcora.json)");
  cmd.add_option("--set", o.overrides, "Override a setting: KEY=VALUE");
}

bool BuildSession(const CommonOptions& o, dulcora::SessionOptions& s, std::string& error) {
  auto settings = dulcora::Settings::Load(o.config, o.overrides, error);
  if (!settings) return false;
  s.settings = std::move(*settings);
  s.scenePath = o.scene.empty() ? DefaultScene() : o.scene;
  s.savePath = o.save;
  s.culture = o.culture.empty() ? s.settings.GetString("culture") : o.culture;
  s.seed = o.seed != 0 ? o.seed : static_cast<std::uint64_t>(s.settings.GetInt("random.seed"));
  s.timing.frameRate = o.fps != 0 ? o.fps : s.settings.GetInt("time.frameRate");
  s.timing.physicsRate = o.physicsHz != 0 ? o.physicsHz : s.settings.GetInt("time.physicsRate");
  return true;
}

// The save when none is named: the user's data directory, as desktop
// programs keep theirs.
std::string DefaultSavePath(std::string& error) {
  std::filesystem::path dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    dir = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    dir = std::filesystem::path(home) / ".local" / "share";
  } else {
    error = "no HOME directory for the save; name one with --save";
    return {};
  }
  dir /= "dulcora";
  std::error_code ec;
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
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
      0) {
    std::cerr << "dulcora: cannot start xdg-open; open the address above in a browser\n";
    return;
  }
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

struct PlayOptions {
  std::string host;
  int port = -1;
  std::string web;
  bool open = false;
  double seconds = 0;
  std::string record;
  int checksumEvery = 60;
};

int Play(CommonOptions common, const PlayOptions& play, const dulcora::TypeRegistry& types) {
  std::string error;
  dulcora::SessionOptions s;
  if (!BuildSession(common, s, error)) {
    std::cerr << "dulcora: " << error << "\n";
    return 2;
  }
  std::atomic<bool> stop{false};
  dulcora::ServerOptions server;
  server.host = play.host.empty() ? s.settings.GetString("server.host") : play.host;
  server.port = play.port >= 0 ? play.port : s.settings.GetInt("server.port");
  server.token = s.settings.GetString("server.token");
  server.webRoot = play.web.empty() ? std::filesystem::path(DULCORA_SOURCE_DIR) / "web" / "dist"
                                    : std::filesystem::path(play.web);
  server.dateText = [clock = std::make_shared<dulcora::SystemClock>()] {
    return dulcora::FormatDateInvariant(clock->Now(), "dd-MM-yyyy hh:mm:ss:tt");
  };
  server.onStopSignal = [&stop] { stop = true; };
  dulcora::PlayServer web(server);
  if (!web.Start(error)) {
    std::cerr << "dulcora: " << error << "\n";
    return 2;
  }

  // The time server is this one unless the settings name another.
  const std::string localDate = web.LocalBase() + "/Date.php";
  if (s.settings.GetString("timeserver.url") ==
          dulcora::Settings::Defaults().GetString("timeserver.url") &&
      s.settings.GetString("timeserver.url") != localDate) {
    common.overrides.push_back("timeserver.url=" + localDate);
    if (!BuildSession(common, s, error)) {
      std::cerr << "dulcora: " << error << "\n";
      return 2;
    }
  }
  if (common.save.empty()) {
    s.savePath = s.settings.GetString("save.path");
    if (s.savePath.empty()) s.savePath = DefaultSavePath(error);
    if (s.savePath.empty()) {
      std::cerr << "dulcora: " << error << "\n";
      return 2;
    }
  }
  s.scripted = false;
  s.echoLog = true;
  // A recorded session keeps a clock of its own, which moves with the frames
  // and is set again whenever it falls a second away from the machine's, so
  // that its replay reads the same times.
  if (!play.record.empty()) s.clockStart = dulcora::SystemClock().Now();
  // The language the player picked in the page last time, unless this
  // command line picks one.
  s.savedCulture = common.culture.empty();
  const std::string scene = s.scenePath, save = s.savePath;
  auto session = dulcora::GameSession::Create(std::move(s), types, error);
  if (!session) {
    std::cerr << "dulcora: " << error << "\n";
    return 2;
  }
  dulcora::Recorder recorder;
  if (!play.record.empty() && !recorder.Open(play.record, *session, play.checksumEvery, error)) {
    std::cerr << "dulcora: " << error << "\n";
    return 2;
  }
  if (const auto errors = session->Start(); !errors.empty()) {
    for (const auto& e : errors) std::cerr << "dulcora: " << e << "\n";
    return 2;
  }
  if (!web.files().available())
    std::cerr << "dulcora: the browser client is not built (" << server.webRoot.string()
              << "): run make play, or npm ci && npm run build in web/\n";
  std::cout << "dulcora: playing " << scene << " on the save " << save << "\n";
  const auto urls = web.Urls();
  std::cout << "dulcora: open " << urls.front() << "\n";
  for (std::size_t i = 1; i < urls.size(); ++i) std::cout << "dulcora:   or " << urls[i] << "\n";
  if (!web.loopbackOnly())
    std::cout << "dulcora: reachable from other machines of the network; the address carries "
                 "the access token\n";
  std::cout << "dulcora: Ctrl-C stops" << std::endl;
  if (play.open) OpenBrowser(urls.front());

  int status = 0;
  {
    dulcora::PlayLoop loop(*session, web, stop, play.seconds, std::cout,
                           recorder.open() ? &recorder : nullptr);
    status = loop.Run();
  }
  web.Stop();
  session.reset();  // closes the save
  return status;
}

}  // namespace

int dulcora::RunCommandLine(int argc, char** argv,
                            const std::function<void(TypeRegistry&)>& registerMore) {
  CLI::App app{"Dulcora: a confectionery idle game"};
  app.require_subcommand(1);

  CommonOptions scriptOpts;
  std::string scriptFile = "-";
  std::string clock;
  auto* script = app.add_subcommand("script", "Run the game headless from a command script");
  AddCommon(*script, scriptOpts);
  script->add_option("file", scriptFile, "Script file, or - for standard input");
  script->add_option("--clock", clock, "Start of the local clock, ISO 8601 (default: now)");
  script->footer("\n" + dulcora::ScriptDriver::CommandsHelp());

  CommonOptions playOpts;
  PlayOptions playServer;
  auto* play = app.add_subcommand("play", "Run the game in real time and serve it to a browser");
  AddCommon(*play, playOpts);
  play->add_option("--host", playServer.host,
                   "Address to listen on (default: server.host, 127.0.0.1); beyond loopback an "
                   "access token is required");
  play->add_option("--port", playServer.port, "Port (default: server.port, 8080; 0: any free one)")
      ->check(CLI::Range(0, 65535));
  play->add_option("--web", playServer.web, "The built client's folder (default: web/dist)");
  play->add_flag("--open", playServer.open, "Open the game in the desktop's browser");
  play->add_option("--seconds", playServer.seconds,
                   "Stop after this many seconds (default: run until stopped)");
  play->add_option("--record", playServer.record,
                   "Write the session down in FILE, for dulcora replay");
  play->add_option("--checksum-every", playServer.checksumEvery,
                   "With --record: a checksum of the state every N frames (default 60)")
      ->check(CLI::Range(1, 1000000));

  std::string replayFile;
  auto* replay = app.add_subcommand(
      "replay", "Play a recorded session headless and tell whether it comes out the same");
  replay->add_option("file", replayFile, "The recording (dulcora play --record FILE)")->required();

  std::string timeHost = "127.0.0.1";
  int timePort = 8080;
  auto* timeserver = app.add_subcommand(
      "timeserver", "Serve GET /Date.php with this machine's local time, until stopped");
  timeserver->add_option("--host", timeHost, "Address to bind (default 127.0.0.1)");
  timeserver->add_option("--port", timePort, "Port (default 8080, the default time-server URL)")
      ->check(CLI::Range(0, 65535));
  auto* describe = app.add_subcommand(
      "describe", "Print every component type a scene may use, with its fields and operations");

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
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    dulcora::TimeServer server(timeHost, timePort, [clock = dulcora::SystemClock()] {
      return dulcora::FormatDateInvariant(clock.Now(), "dd-MM-yyyy hh:mm:ss:tt");
    });
    std::string why;
    if (!server.Start(why)) {
      std::cerr << "dulcora: " << why << "\n";
      return 2;
    }
    std::cout << "dulcora: time server at http://" << timeHost << ":" << server.port()
              << "/Date.php; Ctrl-C stops" << std::endl;
    int signal = 0;
    sigwait(&stopSignals, &signal);
    return 0;
  }
  if (*replay) return dulcora::Replay::Run(replayFile, types, std::cout, std::cerr);
  if (*describe) {
    std::cout << dulcora::DescribeTypes(types).dump(1) << "\n";
    return 0;
  }
  if (*script) {
    dulcora::SessionOptions s;
    if (!BuildSession(scriptOpts, s, error)) {
      std::cerr << "dulcora: " << error << "\n";
      return 2;
    }
    s.scripted = true;
    if (clock.empty()) {
      s.clockStart = dulcora::SystemClock().Now();
    } else {
      s.clockStart = dulcora::DateTime::ParseIso(clock);
      if (!s.clockStart) {
        std::cerr << "dulcora: --clock: not an ISO 8601 local date-time: " << clock << "\n";
        return 2;
      }
    }
    dulcora::ScriptDriver driver(std::move(s), types, std::cout, std::cerr);
    if (scriptFile == "-") return driver.Run(std::cin);
    std::ifstream in(scriptFile);
    if (!in) {
      std::cerr << "dulcora: cannot open script " << scriptFile << "\n";
      return 2;
    }
    return driver.Run(in);
  }

  return Play(playOpts, playServer, types);
}
