#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/PlayRecord.h"
#include "app/PlayerSettings.h"
#include "app/SceneSnapshot.h"

namespace dulcora {

class ClientLink;
class Recorder;
struct ClientCommand;
struct ServerEvent;

// The game in real time on the main thread, watched by the browser pages of
// a ClientLink (the game's server, or the page of the browser's worker). The pages are the application's screen: frames run while at
// least one page is open and not all of them are hidden; all hidden pauses
// the game (the pause event); the last page closing quits it (the quit
// event), and the next page to connect starts a new run on the same save.
class PlayLoop {
 public:
  // `stop` ends the loop (Ctrl-C); `seconds` > 0 ends it after that long.
  // A recorder, when given, writes the session down (see Recorder).
  PlayLoop(GameSession& session, ClientLink& server, const std::atomic<bool>& stop, double seconds,
           std::ostream& out, Recorder* recorder = nullptr);
  ~PlayLoop();
  PlayLoop(const PlayLoop&) = delete;
  PlayLoop& operator=(const PlayLoop&) = delete;

  // Until stopped; runs the quit event on the way out. Returns the exit
  // status (2 when a new run cannot load the scene, 3 when the latest
  // progress never reached the save).
  int Run();

  // For a host that owns the event loop (the browser's worker): Begin once,
  // Tick whenever it wakes (runs the frames due by `now` at the frame rate,
  // false when the loop ends), End on the way out.
  void Begin(std::chrono::steady_clock::time_point now);
  bool Tick(std::chrono::steady_clock::time_point now);
  std::chrono::steady_clock::time_point nextFrame() const { return next_; }
  // Runs the quit event; the exit status.
  int End();

  // A page brought in a save to play on (an upload event): a file beside the
  // save that opens as one. The loop ends for it; whoever runs the loop puts
  // it in the save's place (SaveTransfer::Import) once the game has closed,
  // and starts the game again.
  const std::optional<std::filesystem::path>& importing() const { return importing_; }

 private:
  struct Client {
    bool visible = true;
    bool leaving = false;  // said quit: the page is closing
  };

  bool Step();
  void TakeEvents();
  void TakeUpload(ServerEvent& upload);
  void Frame();
  void SetPaused(bool paused);
  void QuitRun();
  void Handle(std::uint64_t client, const ClientCommand& command);
  bool UpdateRun();
  // A new run on the same save, shown to every page; false when its scene
  // does not load (the loop ends).
  bool StartRun();
  bool Watched() const;
  bool Running();
  void Publish();
  void PublishServices(bool force);
  // Every ten minutes of play the save gets a backup.
  void BackupWhenDue(double seconds);
  // The frame's look at play for the statistics, kept and told every few seconds.
  void RecordPlay(double seconds);
  // What a press on `object` pays, when it pays: the away window's offline
  // earnings, or else a reward.
  void NoteAction(const GameObject& object);
  bool AwayShown() const;
  // The record for the page: its figures with their texts and the
  // statistics window it goes with.
  std::string PlayMessage();
  // A copy of the save sent to the page that asked, to download.
  void ExportSave(std::uint64_t client);
  void ChangeSettings(std::uint64_t client, const ClientCommand& command);
  std::string SettingsMessage() const;
  void Refuse(std::uint64_t client, std::string_view request, std::optional<std::uint64_t> id,
              const std::string& reason);

  GameSession& session_;
  ClientLink& server_;
  const std::atomic<bool>& stop_;
  double seconds_;
  std::ostream& out_;
  Recorder* recorder_;
  SceneSnapshot snapshot_;
  std::map<std::uint64_t, Client> clients_;
  std::vector<std::uint64_t> needScene_;
  std::vector<Touch> touches_;
  std::optional<Vec2> viewport_;
  std::vector<std::string> openedUrls_;
  std::optional<std::string> pendingPurchase_;
  bool adShowing_ = false;
  bool everWatched_ = false;
  bool connectedSinceQuit_ = false;
  bool endedSent_ = false;
  bool languageChosen_ = false;  // a new run in it is due
  bool notationChosen_ = false;  // a new run writes every amount anew
  PlayerSettings settings_;
  double playedSinceBackup_ = 0;
  PlayRecord play_;
  PlayRecord::Source context_ = PlayRecord::Source::Sales;
  double contextSeconds_ = 0;  // how much longer the action's context holds
  double sincePlaySent_ = 0;
  // What this run offers for the time the game was closed, told to each page.
  std::optional<Json> away_;
  int run_ = 1;
  std::chrono::steady_clock::time_point nextNotificationCheck_{};
  std::chrono::steady_clock::time_point nextSaveRetry_{};
  std::string saveProblem_;  // as the pages last heard it
  std::optional<std::filesystem::path> importing_;
  int status_ = 0;
  std::chrono::steady_clock::duration frame_{};
  std::chrono::steady_clock::time_point next_{};
};

}  // namespace dulcora
