/*
 * Turns command-line options into SessionOptions and runs a script with them. The constructor
 * registers the subcommand with CLI11, which binds the options to this object's members, so the
 * object has to stay in place until parsing is done; after that `chosen` tells whether the
 * subcommand was given and Run carries it out. Settings supply whatever an option left empty or at
 * 0.
 */
#include "app/ScriptCommand.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/ScriptDriver.h"
#include "services/SystemClock.h"

namespace dulcora {

std::string ScriptCommand::DefaultScene() {
  const std::filesystem::path root = DULCORA_SOURCE_DIR;
  const auto game = root / "scene" / "dulcora.json";
  if (std::filesystem::exists(game)) return game.string();
  return (root / "scene" / "example" / "example.json").string();
}

void ScriptCommand::AddCommon(CLI::App& cmd, Common& o) {
  cmd.add_option("--scene", o.scene, "Scene file (default: the game scene)");
  cmd.add_option("--save", o.save, "Saved-state file (SQLite)");
  cmd.add_option("--culture", o.culture, "Culture: en-US, de-DE or ru-RU");
  cmd.add_option("--seed", o.seed, "Random seed");
  // The range starts at 1, which keeps 0 free to mean "not given" in BuildSession.
  cmd.add_option("--fps", o.fps, "Frames per second")->check(CLI::Range(1, 1000));
  cmd.add_option("--physics-hz", o.physicsHz, "Physics steps per second")
      ->check(CLI::Range(1, 1000));
  cmd.add_option("--config", o.config, "Settings file (default: config/dulcora.json)");
  cmd.add_option("--set", o.overrides, "Override a setting: KEY=VALUE");
}

bool ScriptCommand::BuildSession(const Common& o, SessionOptions& s, std::string& error) {
  auto settings = Settings::Load(o.config, o.overrides, error);
  if (!settings) return false;
  s.settings = std::move(*settings);
  s.scenePath = o.scene.empty() ? DefaultScene() : o.scene;
  s.savePath = o.save;
  s.culture = o.culture.empty() ? s.settings.GetString("culture") : o.culture;
  // An explicit `--seed 0` cannot be told from no seed and takes the setting too.
  s.seed = o.seed != 0 ? o.seed : static_cast<std::uint64_t>(s.settings.GetInt("random.seed"));
  s.timing.frameRate = o.fps != 0 ? o.fps : s.settings.GetInt("time.frameRate");
  s.timing.physicsRate = o.physicsHz != 0 ? o.physicsHz : s.settings.GetInt("time.physicsRate");
  return true;
}

ScriptCommand::ScriptCommand(CLI::App& app) {
  command_ = app.add_subcommand("script", "Run the game headless from a command script");
  AddCommon(*command_, options_);
  command_->add_option("file", file_, "Script file, or - for standard input");
  command_->add_option("--clock", clock_, "Start of the local clock, ISO 8601 (default: now)");
  command_->footer("\n" + ScriptDriver::CommandsHelp());
}

bool ScriptCommand::chosen() const { return command_->parsed(); }

// Returns 2 when the settings, the clock or the script file cannot be read, before any command
// runs; otherwise the status comes from the driver.
int ScriptCommand::Run(const TypeRegistry& types) const {
  std::string error;
  SessionOptions s;
  if (!BuildSession(options_, s, error)) {
    std::cerr << "dulcora: " << error << "\n";
    return 2;
  }
  s.scripted = true;
  if (clock_.empty()) {
    s.clockStart = SystemClock().Now();
  } else {
    s.clockStart = DateTime::ParseIso(clock_);
    if (!s.clockStart) {
      std::cerr << "dulcora: --clock: not an ISO 8601 local date-time: " << clock_ << "\n";
      return 2;
    }
  }
  // `s` is moved from here on, so the clock must be set before.
  ScriptDriver driver(std::move(s), types, std::cout, std::cerr);
  if (file_ == "-") return driver.Run(std::cin);
  std::ifstream in(file_);
  if (!in) {
    std::cerr << "dulcora: cannot open script " << file_ << "\n";
    return 2;
  }
  return driver.Run(in);
}

}  // namespace dulcora
