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
  // Runs the whole script; returns the process exit status: 0, 2 on the
  // first error, 3 when the script ended with progress that never reached
  // the save.
  int Run(std::istream& script);

  // Every command with its usage, for `dulcora script --help`.
  static std::string CommandsHelp();

 private:
  struct Failure {
    std::string message;
  };
  // One command line, split.
  struct Call {
    int line;
    const std::string& name;
    std::string sub;  // the second word, or empty
    const std::vector<std::string>& words;
    const std::string& rest;  // the free text, for the commands that take one
  };
  struct Command {
    const char* name;
    const char* usage;
    const char* what;
    bool afterQuit;  // also works after the quit event
    // How many words come before the free text that ends the line; 0: none.
    std::size_t (*textAfter)(const std::vector<std::string>& words);
    void (ScriptDriver::*run)(const Call& call);
  };
  static const std::vector<Command>& Commands();
  static const Command* Find(const std::string& name);

  void StoreCommand(const Call& c);
  void RecordCommand(const Call& c);
  void ClockCommand(const Call& c);
  void LogCommand(const Call& c);
  void EventsCommand(const Call& c);
  void NotificationsCommand(const Call& c);
  void RestartCommand(const Call& c);
  void TimeserverCommand(const Call& c);
  void StartCommand(const Call& c);
  void FramesCommand(const Call& c);
  void AdvanceCommand(const Call& c);
  void TapCommand(const Call& c);
  void CallCommand(const Call& c);
  void GetCommand(const Call& c);
  void FindCommand(const Call& c);
  void TextCommand(const Call& c);
  void ShownCommand(const Call& c);
  void DrawnCommand(const Call& c);
  void FillCommand(const Call& c);
  void SpriteCommand(const Call& c);
  void ColorCommand(const Call& c);
  void InteractableCommand(const Call& c);
  void PositionCommand(const Call& c);
  void TimescaleCommand(const Call& c);
  void SoundCommand(const Call& c);
  void AnimCommand(const Call& c);
  void AdsCommand(const Call& c);
  void IapCommand(const Call& c);
  void NotifyReceiveCommand(const Call& c);
  void TouchCommand(const Call& c);
  void PauseCommand(const Call& c);
  void QuitCommand(const Call& c);
  void ReloadCommand(const Call& c);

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
  // A line of its own when saving starts failing or works again.
  void ReportSave(int line);

  SessionOptions options_;
  const TypeRegistry& types_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<GameSession> session_;
  bool quit_ = false;
  std::string reportedSaveProblem_;
};

}  // namespace dulcora
