#include <CLI/CLI.hpp>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/PlayLoop.h"
#include "app/ScriptDriver.h"
#include "core/GameComponents.h"
#include "host/ManualClock.h"
#include "host/Settings.h"
#include "host/SystemClock.h"
#include "host/TypeRegistry.h"
#include "host/example/ExampleComponents.h"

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

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Dulcora: a confectionery idle game"};
  app.require_subcommand(1);

  CommonOptions scriptOpts;
  std::string scriptFile = "-";
  std::string clock;
  auto* script = app.add_subcommand("script", "Run the game headless from a command script");
  AddCommon(*script, scriptOpts);
  script->add_option("file", scriptFile, "Script file, or - for standard input");
  script->add_option("--clock", clock, "Start of the local clock, ISO 8601 (default: now)");

  CommonOptions playOpts;
  double seconds = 0;
  auto* play = app.add_subcommand("play", "Run the game in real time");
  AddCommon(*play, playOpts);
  play->add_option("--seconds", seconds, "Stop after this many seconds (default: run until stopped)");

  CLI11_PARSE(app, argc, argv);

  dulcora::TypeRegistry types;
  dulcora::RegisterHostComponents(types);
  dulcora::RegisterExampleComponents(types);
  dulcora::RegisterGameComponents(types);

  std::string error;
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
      s.clockStart = dulcora::ManualClock::ParseIso(clock);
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

  dulcora::SessionOptions s;
  if (!BuildSession(playOpts, s, error)) {
    std::cerr << "dulcora: " << error << "\n";
    return 2;
  }
  s.scripted = false;
  s.echoLog = true;
  return dulcora::RunPlayLoop(std::move(s), types, seconds);
}
