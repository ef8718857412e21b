#include "app/CommandLine.h"

#include <spawn.h>
#include <sys/wait.h>

#include <pthread.h>
#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/GameComponents.h"
#include "app/PlayLoop.h"
#include "app/PlayServer.h"
#include "app/ScriptCommand.h"
#include "app/TimeServer.h"
#include "host/TypeCatalog.h"
#include "host/TypeRegistry.h"
#include "platform/Culture.h"
#include "services/Settings.h"
#include "services/SystemClock.h"

extern char** environ;

namespace {

using CommonOptions = dulcora::ScriptCommand::Common;

bool BuildSession(const CommonOptions& o, dulcora::SessionOptions& s, std::string& error) {
  return dulcora::ScriptCommand::BuildSession(o, s, error);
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
  bool site = false;
  bool open = false;
  double seconds = 0;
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
  // The standalone site (make site) runs the game in the browser; served
  // from here it gets the time server at its origin.
  const auto builtClient =
      std::filesystem::path(DULCORA_SOURCE_DIR) / (play.site ? "build/site" : "web/dist");
  server.webRoot = play.web.empty() ? builtClient : std::filesystem::path(play.web);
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
  // The language the player picked in the page last time, unless this
  // command line picks one.
  s.savedCulture = common.culture.empty();
  const std::string scene = s.scenePath, save = s.savePath;
  auto session = dulcora::GameSession::Create(std::move(s), types, error);
  if (!session) {
    std::cerr << "dulcora: " << error << "\n";
    return 2;
  }
  if (const auto errors = session->Start(); !errors.empty()) {
    for (const auto& e : errors) std::cerr << "dulcora: " << e << "\n";
    return 2;
  }
  if (!web.files().available())
    std::cerr << "dulcora: the browser client is not built (" << server.webRoot.string()
              << (play.site ? "): run make site\n"
                            : "): run make play, or npm ci && npm run build in web/\n");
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
    dulcora::PlayLoop loop(*session, web, stop, play.seconds, std::cout);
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

  dulcora::ScriptCommand script(app);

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
  play->add_flag("--site", playServer.site,
                 "Serve the standalone site (make site: the game runs in the browser) instead of "
                 "the client of this game");
  play->add_flag("--open", playServer.open, "Open the game in the desktop's browser");
  play->add_option("--seconds", playServer.seconds,
                   "Stop after this many seconds (default: run until stopped)");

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
  if (*describe) {
    std::cout << dulcora::DescribeTypes(types).dump(1) << "\n";
    return 0;
  }
  if (script.chosen()) return script.Run(types);


  return Play(playOpts, playServer, types);
}
