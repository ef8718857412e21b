#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/GameSession.h"

namespace CLI {
class App;
}

namespace dulcora {

class TypeRegistry;

// The options every command that runs the game shares, and the `script`
// command itself: the native executable and the WebAssembly driver parse
// and run it with the same code, so the two print the same.
class ScriptCommand {
 public:
  struct Common {
    std::string scene;
    std::string save;
    std::string culture;
    std::uint64_t seed = 0;
    int fps = 0;
    int physicsHz = 0;
    std::string config;
    std::vector<std::string> overrides;
  };

  static void AddCommon(CLI::App& cmd, Common& options);
  // The session the options describe; false with the reason when the
  // settings do not read.
  static bool BuildSession(const Common& options, SessionOptions& session, std::string& error);
  // The game scene once it exists, the example scene until then.
  static std::string DefaultScene();

  // Declares `script` on the command line.
  explicit ScriptCommand(CLI::App& app);
  bool chosen() const;
  // Runs the script named on the command line; the process's exit status.
  int Run(const TypeRegistry& types) const;

 private:
  CLI::App* command_ = nullptr;
  Common options_;
  std::string file_ = "-";
  std::string clock_;
};

}  // namespace dulcora
