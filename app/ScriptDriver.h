#pragma once
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/GameSession.h"

namespace dulcora {

class TypeRegistry;

// The headless driver: runs a script of commands against a game session and
// prints one JSON object per query. See docs/driver.md for the commands.
class ScriptDriver {
 public:
  ScriptDriver(SessionOptions options, const TypeRegistry& types, std::ostream& out,
               std::ostream& err);
  ~ScriptDriver();
  // Runs the whole script; returns the process exit status (0, or 2 on the
  // first error).
  int Run(std::istream& script);

 private:
  struct Failure {
    std::string message;
  };
  void Execute(int line, const std::vector<std::string>& words, const std::string& rest);
  void Emit(int line, const std::string& cmd, const Json& value);
  void Need(std::size_t count, const std::vector<std::string>& words, const char* usage);
  void EnsureSession();
  void EnsureStarted();
  void EnsureLive(const std::string& cmd);
  GameObject& Object(const std::string& path);
  Component& ComponentOf(GameObject& object, const std::string& type);
  template <class T>
  T& Widget(const std::string& path, const char* what);
  void RunFrames(long long frames);

  SessionOptions options_;
  const TypeRegistry& types_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<GameSession> session_;
  bool quit_ = false;
};

}  // namespace dulcora
