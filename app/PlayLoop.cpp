/*
 * Plays the game in real time and treats the connected pages as its screen. Begin sets the timing,
 * Tick plays the steps that have come due, and End quits the run and makes a last attempt to save.
 * A step takes the pages' events, lets UpdateRun decide whether the run restarts, pauses or quits,
 * plays a frame if the game is running, and publishes the changes. Handlers mostly leave their
 * wishes in members such as clients_, touches_ and the chosen flags, which later stages of the
 * step act on, so the order of those stages matters. The recorder, when there is one, is told of
 * inputs and run changes before the session carries them out.
 */
#include "app/PlayLoop.h"

#include <fstream>
#include <iterator>
#include <iostream>
#include <ostream>
#include <thread>

#include <unistd.h>

#include <boost/beast/core/detail/base64.hpp>

#include "app/AwayReport.h"
#include "app/ClientMessage.h"
#include "app/ClientLink.h"
#include "app/Recorder.h"
#include "app/SaveBackups.h"
#include "app/SaveTransfer.h"
#include "core/FormatMoneys.h"
#include "shop/Statistics.h"
#include "services/SqliteStore.h"
#include "host/JsonText.h"

namespace dulcora {
namespace {

using SteadyClock = std::chrono::steady_clock;
// Publishing happens on every step, so this keeps the search for due reminders from running each
// frame.
constexpr auto kNotificationInterval = std::chrono::seconds(1);
// Counted in frames played, not in wall time: a paused game comes no nearer to its next backup.
constexpr double kBackupEverySeconds = 600;
constexpr auto kSaveRetryInterval = std::chrono::seconds(1);
// The statistics' record is kept and told this often.
constexpr double kPlayEverySeconds = 2;


// Ranks phases by what must survive a merge, not by their order in time. Began stays above Moved
// so a new touch is still seen as new, and both kinds of ending outrank the rest.
int PhaseRank(TouchPhase p) {
  switch (p) {
    case TouchPhase::Stationary:
      return 0;
    case TouchPhase::Moved:
      return 1;
    case TouchPhase::Began:
      return 2;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      return 3;
  }
  return 0;
}

// Several touch messages may arrive within one frame; the frame sees one set
// with the movement summed, the latest positions and the weightiest phase
// (an end is never lost, nor a beginning).
void MergeTouches(std::vector<Touch>& into, const std::vector<Touch>& next) {
  std::vector<Touch> merged = next;
  for (std::size_t i = 0; i < merged.size() && i < into.size(); ++i) {
    // Positions come from the newer message, while movement adds up: deltas of 3 and then 5 in one
    // frame give 8.
    merged[i].deltaPosition.x += into[i].deltaPosition.x;
    merged[i].deltaPosition.y += into[i].deltaPosition.y;
    // Began followed by Moved stays Began (2 against 1), and Began followed by Ended becomes Ended
    // (3 against 2).
    if (PhaseRank(into[i].phase) > PhaseRank(merged[i].phase)) merged[i].phase = into[i].phase;
  }
  into = std::move(merged);
}

}  // namespace

PlayLoop::PlayLoop(GameSession& session, ClientLink& server, const std::atomic<bool>& stop,
                   double seconds, std::ostream& out, Recorder* recorder)
    : session_(session),
      server_(server),
      stop_(stop),
      seconds_(seconds),
      out_(out),
      recorder_(recorder) {
  // Links the game opens are only queued here; PublishServices sends them to the pages later in
  // the step.
  session_.urls().SetForward([this](const std::string& url) { openedUrls_.push_back(url); });
  if (recorder_) session_.ObserveHttp([this](const HttpResult& r) { recorder_->Http(r); });
  settings_ = PlayerSettings::Load(session_.records());
  session_.SetNotation(settings_.notation);
  play_ = PlayRecord::Load(session_.records());
  // The away report is made from the loaded scene, so there is none without a live run.
  if (session_.live()) away_ = AwayReport::Make(session_.scene(), session_.culture());
}

// Both callbacks capture this loop, and the session is only held by reference, so they must be
// detached before the loop is gone.
PlayLoop::~PlayLoop() {
  session_.urls().SetForward({});
  session_.ObserveHttp({});
}

// Tick moves next_ past the present, and the sleep lasts until then, so a stop request is noticed
// at the next wake-up. A limit of zero or less means no time limit.
int PlayLoop::Run() {
  const auto begin = SteadyClock::now();
  Begin(begin);
  while (!stop_.load()) {
    if (!Tick(SteadyClock::now())) break;
    std::this_thread::sleep_until(next_);
    if (seconds_ > 0 && SteadyClock::now() - begin >= std::chrono::duration<double>(seconds_))
      break;
  }
  return End();
}

void PlayLoop::Begin(SteadyClock::time_point now) {
  const int fps = session_.options().timing.frameRate;
  // The division is done in floating-point seconds before the cast to clock ticks: 60 frames a
  // second gives about 16.7 ms, where whole seconds would give 0. The frame rate must not be zero.
  frame_ =
      std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / fps));
  // The first frame is due at once.
  next_ = now;
  // The returned text is dropped on purpose: no page has a scene to apply it to yet, and each
  // newcomer gets the full scene from Publish.
  if (session_.live()) snapshot_.Delta(session_.host());
}

// May play several steps in one call when the caller woke late. Since `now` stays fixed during the
// call, advancing next_ past it ends the loop.
bool PlayLoop::Tick(SteadyClock::time_point now) {
  while (next_ <= now) {
    if (!Step()) return false;
    next_ += frame_;
    // Fell far behind (a stall): catch up from now rather than racing.
    if (now - next_ > frame_ * 10) next_ = now + frame_;
  }
  return true;
}

int PlayLoop::End() {
  if (session_.live()) {
    play_.Save(session_.records());
    // Quitting goes through the recorder too, so it has to come before the recorder is ended
    // below.
    QuitRun();
  }
  if (recorder_) recorder_->End();
  // A last attempt to commit; the save problem read below is what remains after it.
  session_.KeepSaving();
  out_ << "dulcora: stopped after " << session_.host().frameCount() << " frames of this run"
       << std::endl;
  if (const std::string& problem = session_.saveProblem(); !problem.empty()) {
    out_ << "dulcora: " << problem << ": the latest progress is lost" << std::endl;
    // A status of 2 from a failed StartRun is kept, as it tells why the loop ended.
    if (status_ == 0) status_ = 3;
  }
  return status_;
}

// One turn of the loop; false ends it. Events come first so that a page's pause, quit or choice
// takes effect before this step's frame.
bool PlayLoop::Step() {
  if (recorder_) recorder_->SyncClock();
  TakeEvents();
  // Once an upload is accepted, no more frames are played on the save that is about to be
  // replaced.
  if (importing_) return false;
  if (!UpdateRun()) return false;
  if (Running()) {
    Frame();
    // Both timers receive the nominal frame length, so they advance by the same amount for each
    // frame played, even while catching up.
    BackupWhenDue(std::chrono::duration<double>(frame_).count());
    RecordPlay(std::chrono::duration<double>(frame_).count());
  } else {
    // Touches made while the game stands still are discarded, or an old gesture would be played on
    // resuming.
    touches_.clear();
    // No frame commits while paused or quit: a failed commit is tried
    // again here, once a second.
    if (SteadyClock::now() >= nextSaveRetry_) {
      nextSaveRetry_ = SteadyClock::now() + kSaveRetryInterval;
      session_.KeepSaving();
    }
  }
  Publish();
  return true;
}

void PlayLoop::Frame() {
  Host& host = session_.host();
  if (!touches_.empty()) {
    // The exchange leaves touches_ empty for the next frame, so a merged set is played once. The
    // recorder must see the command before it is moved into the host.
    InputCommand touches{.kind = InputCommand::Kind::Touch, .touches = std::exchange(touches_, {})};
    if (recorder_) recorder_->Input(touches);
    host.QueueInput(std::move(touches));
  }
  session_.Frame();
  if (recorder_) recorder_->FramePlayed();
  // Presses are queued by Handle and judged while the frame plays, so refusals are known only now.
  // The sender stored with each command leads the answer back to the page that pressed.
  for (const InputRefusal& r : host.TakeRefusals())
    Refuse(r.command.sender, r.command.kind == InputCommand::Kind::Tap ? "tap" : "press",
           r.command.object, r.reason);
}

void PlayLoop::SetPaused(bool paused) {
  if (recorder_) recorder_->Pause(paused);
  session_.Pause(paused);
}

void PlayLoop::QuitRun() {
  if (recorder_) recorder_->Quit();
  session_.Quit();
}

void PlayLoop::TakeEvents() {
  for (ServerEvent& e : server_.TakeEvents()) {
    switch (e.kind) {
      case ServerEvent::Kind::Connected:
        // A new page counts as visible until it says otherwise, so connecting can resume a paused
        // game.
        clients_[e.client] = Client{};
        needScene_.push_back(e.client);
        // This is what lets UpdateRun start a new run after a quit.
        connectedSinceQuit_ = true;
        break;
      case ServerEvent::Kind::Disconnected:
        clients_.erase(e.client);
        // A page that leaves before Publish must not be sent a scene.
        std::erase(needScene_, e.client);
        break;
      case ServerEvent::Kind::Message:
        // Handle looks the client up with operator[], which would create a missing entry. A late
        // message from a page already gone would then count as a watching page and keep the game
        // running.
        if (clients_.contains(e.client)) Handle(e.client, e.command);
        break;
      case ServerEvent::Kind::Upload:
        TakeUpload(e);
        break;
    }
  }
}

// Writes the upload beside the save, checks that it opens, and then only marks it in importing_;
// the save in use is not touched here. Each way out answers the upload when it carries a reply,
// and a file that fails its check is removed.
void PlayLoop::TakeUpload(ServerEvent& upload) {
  const auto refuse = [&](std::string reason) {
    if (upload.reply) upload.reply(false, std::move(reason));
  };
  // Only a store kept in a file has a path to put the upload beside.
  auto* file = dynamic_cast<SqliteStore*>(&session_.store());
  if (file == nullptr) return refuse("this game keeps no save file to replace");
  if (recorder_) return refuse("a session being recorded keeps its save");
  if (importing_) return refuse("another save is being brought in");
  // Beside the save, where the import copies it from on the same disk.
  const std::filesystem::path incoming = file->Path() + ".upload";
  {
    std::ofstream out(incoming, std::ios::binary | std::ios::trunc);
    out.write(upload.bytes.data(), static_cast<std::streamsize>(upload.bytes.size()));
    // Closing flushes what is still buffered, so a write that fails late, as on a full disk, shows
    // in the test that follows.
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(incoming, ec);
      return refuse("the file cannot be written beside the save");
    }
  }
  std::string why;
  if (!SaveTransfer::Check(incoming, why)) {
    std::error_code ec;
    std::filesystem::remove(incoming, ec);
    // The player knows the file by its own name, not by where it was put.
    for (const std::string& named : {"cannot open save '" + incoming.string() + "': ", incoming.string()})
      for (auto at = why.find(named); at != std::string::npos; at = why.find(named))
        why.replace(at, named.size(), named == incoming.string() ? "the file" : "");
    out_ << "dulcora: a page brought in a file that is not a save (" << why << "); the game goes on"
         << std::endl;
    return refuse("that file is " + why);
  }
  // From here Step returns false, and whoever runs the loop finds the path through importing().
  importing_ = incoming;
  out_ << "dulcora: a page brought in a save: the game closes and starts again on it" << std::endl;
  if (upload.reply) upload.reply(true, {});
}

// Works in two stages. The first records only what the page says of itself and so also holds with
// no run alive; the second needs a live game and refuses everything otherwise.
void PlayLoop::Handle(std::uint64_t client, const ClientCommand& c) {
  using Kind = ClientCommand::Kind;
  Client& state = clients_[client];
  switch (c.kind) {
    case Kind::Pause:
      state.visible = false;
      return;
    case Kind::Resume:
      state.visible = true;
      return;
    case Kind::Quit:
      state.leaving = true;
      return;
    default:
      break;
  }
  if (!session_.live()) {
    // Only a tap or a press names an object, so only their refusals carry an id.
    Refuse(client, ClientMessage::Name(c.kind),
           c.kind == Kind::Tap || c.kind == Kind::Press ? std::optional(c.id) : std::nullopt,
           "the game is not running");
    return;
  }
  Host& host = session_.host();
  switch (c.kind) {
    case Kind::Tap:
    case Kind::Press: {
      // Applied in the next frame's input phase, as a touch on the device is.
      const InputCommand input{
          .kind = c.kind == Kind::Tap ? InputCommand::Kind::Tap : InputCommand::Kind::Press,
          .object = c.id,
          .sender = client};
      if (recorder_) recorder_->Input(input);
      host.QueueInput(input);
      // What the press is for tells where the money it brings comes from.
      if (GameObject* object = host.scene().FindById(c.id)) NoteAction(*object);
      return;
    }
    case Kind::Touch:
      // Not queued yet: Frame turns everything gathered by then into a single command.
      MergeTouches(touches_, c.touches);
      return;
    case Kind::Viewport:
      if (recorder_) recorder_->Viewport(c.size);
      // Remembered because StartRun must give the size to each new run.
      viewport_ = c.size;
      host.SetScreenSize(c.size);
      return;
    case Kind::PurchaseConfirm:
    case Kind::PurchaseCancel: {
      std::string why;
      if (recorder_) recorder_->Purchase(c.kind == Kind::PurchaseConfirm);
      const bool ok = c.kind == Kind::PurchaseConfirm ? session_.purchases().ConfirmPending(why)
                                                      : session_.purchases().CancelPending(why);
      if (!ok) Refuse(client, "purchase", std::nullopt, why);
      // Money arriving within the next second of play counts as rewards; RecordPlay runs this time
      // down.
      context_ = PlayRecord::Source::Rewards;
      contextSeconds_ = 1;
      return;
    }
    case Kind::AdClosed: {
      std::string why;
      if (recorder_) recorder_->AdClosed(c.rewarded);
      if (!session_.ads().FinishShowing(c.rewarded, why))
        Refuse(client, "ad-closed", std::nullopt, why);
      // An advertisement closed while the away window is open is taken to pay offline earnings.
      context_ = AwayShown() ? PlayRecord::Source::Offline : PlayRecord::Source::Rewards;
      contextSeconds_ = 1;
      return;
    }
    case Kind::Language: {
      // Choosing the current language does nothing, unless a change is already waiting in this
      // batch of events; then the later message is passed on as well.
      if (c.language == session_.Language() && !languageChosen_) return;
      std::string why;
      if (recorder_) recorder_->Language(c.language);
      if (!session_.ChooseLanguage(c.language, why)) {
        Refuse(client, "language", std::nullopt, why);
        return;
      }
      // The restart waits for UpdateRun, so the remaining events are still handled by the present
      // run.
      languageChosen_ = true;
      return;
    }
    case Kind::Settings:
      ChangeSettings(client, c);
      return;
    case Kind::Export:
      ExportSave(client);
      return;
    case Kind::Restore:
      Refuse(client, "restore", std::nullopt,
             "the save opens: backups are restored when it does not (or with --restore-backup)");
      return;
    default:
      return;
  }
}

// A page that has said quit no longer counts, even before its connection closes.
bool PlayLoop::Watched() const {
  for (const auto& [id, c] : clients_)
    if (!c.leaving) return true;
  return false;
}

bool PlayLoop::Running() {
  if (!session_.live() || session_.host().paused()) return false;
  return Watched();
}

// Brings the run in line with the pages and the flags left by the handlers. False means that a new
// run could not start and the loop must end.
bool PlayLoop::UpdateRun() {
  const bool watched = Watched();
  if (watched) everWatched_ = true;
  if (!session_.live()) {
    // Open pages alone do not restart a game that quit by itself; a connection made since then is
    // needed.
    if (!watched || !connectedSinceQuit_) return true;
    // A page opened after the game quit: the application starts again.
    if (!StartRun()) return false;
    out_ << "dulcora: a page connected: the game starts again (run " << run_ << ")" << std::endl;
  } else if (std::exchange(languageChosen_, false) && watched) {
    // The game in another language is the application opened again: the
    // run quits (its offline time written) and a new one starts on the save.
    notationChosen_ = false;
    if (!StartRun()) return false;
    out_ << "dulcora: the language is now " << session_.Language()
         << ": the game starts again (run " << run_ << ")" << std::endl;
  } else if (std::exchange(notationChosen_, false) && watched) {
    // Labels keep the text the game last wrote; a new run writes them all
    // in the new notation.
    if (!StartRun()) return false;
    out_ << "dulcora: amounts are now written in the "
         << PlayerSettings::NotationName(settings_.notation) << " notation: the game starts again (run "
         << run_ << ")" << std::endl;
  }
  // Before the first page has connected, the run is left alive to wait for one.
  if (everWatched_ && !watched) {
    QuitRun();
    connectedSinceQuit_ = false;
    out_ << "dulcora: the last page closed: the game quit; it starts again when a page connects"
         << std::endl;
    return true;
  }
  bool visible = false;
  // One visible page is enough to keep the game running, however many others are hidden.
  for (const auto& [id, c] : clients_) visible = visible || (!c.leaving && c.visible);
  const bool pause = watched && !visible;
  // Only a change is passed on, so the pause event does not repeat on every step.
  if (session_.host().paused() != pause) SetPaused(pause);
  return true;
}

// Restarts the session and then renews what belongs to a run: the screen size, snapshot, away
// report, play record and the list of pages to show it to. Nothing of this is touched when the
// scene fails to load.
bool PlayLoop::StartRun() {
  if (recorder_) recorder_->Restart();
  const auto errors = session_.Restart();
  if (!errors.empty()) {
    for (const auto& e : errors) out_ << "dulcora: " << e << "\n";
    status_ = 2;
    return false;
  }
  ++run_;
  endedSent_ = false;
  if (viewport_) session_.host().SetScreenSize(*viewport_);
  snapshot_.Reset();
  // As in Begin, this text is dropped; the pages get the new run as a full scene instead.
  snapshot_.Delta(session_.host());
  away_ = AwayReport::Make(session_.scene(), session_.culture());
  play_.Restart();
  // A page that connected in this same step is already listed, and without clearing it would be
  // sent the scene twice.
  needScene_.clear();
  for (const auto& [id, c] : clients_) needScene_.push_back(id);
  return true;
}

void PlayLoop::Publish() {
  if (!session_.live()) {
    // The game quit by itself while pages watch: they say so and offer a new run.
    if (!endedSent_ && Watched()) {
      // Sent once per run. The connection flag is cleared with it, so pages that were open before
      // the end do not restart the game by themselves.
      server_.Broadcast(JsonText::Dump({{"type", "ended"}}));
      endedSent_ = true;
      connectedSinceQuit_ = false;
    }
    return;
  }
  Host& host = session_.host();
  std::string delta = snapshot_.Delta(host);
  if (!delta.empty()) server_.Broadcast(std::move(delta));
  const bool newcomers = !needScene_.empty();
  if (newcomers) {
    Json extra = {{"run", run_},
                  {"languages", session_.Languages()},
                  {"language", session_.Language()}};
    // The page's own texts (its dialogs and offers) in the run's language.
    Json texts = Json::object();
    for (const auto& [term, text] : session_.Locale().Terms()) texts[term] = text;
    extra["texts"] = texts;
    // Built once and shared by all newcomers of this step.
    const std::string text = snapshot_.Full(host, extra);
    const std::string settings = SettingsMessage();
    const std::string away = away_ ? JsonText::Dump(*away_) : std::string();
    for (std::uint64_t id : needScene_) {
      server_.SendScene(id, text);
      server_.Send(id, settings);
      if (!away.empty()) server_.Send(id, away);
      server_.Send(id, PlayMessage());
    }
    needScene_.clear();
  }
  // With newcomers present, states that are still open are told again although they have not
  // changed.
  PublishServices(newcomers);
}

void PlayLoop::PublishServices(bool force) {
  // A newcomer hears of what is open; everyone hears of a change.
  const auto pending = session_.purchases().PendingPurchase();
  // A newcomer finding nothing pending causes no message. When a purchase is settled, the change
  // sends a null product, which tells the pages that none is open.
  if (pending != pendingPurchase_ || (force && pending)) {
    pendingPurchase_ = pending;
    Json message = {{"type", "purchase"}, {"product", nullptr}, {"price", ""}};
    if (pending) {
      message["product"] = *pending;
      if (const Product* p = session_.purchases().WithId(*pending))
        message["price"] = p->localizedPriceString;
    }
    server_.Broadcast(JsonText::Dump(message));
  }
  const bool showing = session_.ads().IsShowing();
  if (showing != adShowing_ || (force && showing)) {
    adShowing_ = showing;
    server_.Broadcast(JsonText::Dump({{"type", "ad"}, {"showing", showing}}));
  }
  const std::string& problem = session_.saveProblem();
  if (problem != saveProblem_ || (force && !problem.empty())) {
    // The console says so whatever the log's place: nothing is saved until it
    // works again.
    if (problem != saveProblem_) {
      if (problem.empty())
        std::cerr << "dulcora: saving works again: nothing was lost" << std::endl;
      else
        std::cerr << "dulcora: error: " << problem
                  << "; the game keeps the progress and tries again" << std::endl;
    }
    saveProblem_ = problem;
    Json message = {{"type", "saving"}, {"ok", problem.empty()}};
    if (!problem.empty()) message["message"] = problem;
    server_.Broadcast(JsonText::Dump(message));
  }
  // Emptying the list as it is read keeps a link from being opened again on the next step.
  for (const std::string& url : std::exchange(openedUrls_, {}))
    server_.Broadcast(JsonText::Dump({{"type", "url"}, {"url", url}}));

  // Reminders come due whether or not the game is in front; in front, the
  // game hears of them as well.
  const auto now = SteadyClock::now();
  // With no page connected, nothing is taken from the schedule, since nobody would see it.
  if (clients_.empty() || now < nextNotificationCheck_) return;
  nextNotificationCheck_ = now + kNotificationInterval;
  LocalNotificationService& notes = session_.notifications();
  // Reminders switched off: what the game schedules is called off.
  if (!settings_.reminders) {
    notes.CancelAll();
    return;
  }
  const DateTime clock = session_.clock().Now();
  std::vector<ScheduledNotification> due;
  if (Running()) {
    for (const ScheduledNotification& n : notes.Scheduled()) {
      std::string why;
      if (n.notification.fireTime > clock) continue;
      if (recorder_) recorder_->NotificationReceived(n.id);
      // Shown to the pages only if the service accepts the delivery.
      if (notes.Receive(n.id, why)) due.push_back(n);
    }
  } else {
    if (recorder_) recorder_->NotificationsDue();
    // With the game not in front, due reminders are collected for the pages without going through
    // Receive.
    due = notes.DueBy(clock);
  }
  for (const ScheduledNotification& n : due)
    server_.Broadcast(JsonText::Dump({{"type", "notification"},
                            {"channel", n.channelId},
                            {"title", n.notification.title},
                            {"text", n.notification.text}}));
}

void PlayLoop::BackupWhenDue(double seconds) {
#ifdef __EMSCRIPTEN__
  // The browser's worker keeps only the save itself durable (and offers it
  // for export); a backup beside it would live in the worker's memory and
  // be gone at the next start.
  (void)seconds;
  return;
#endif
  playedSinceBackup_ += seconds;
  if (playedSinceBackup_ < kBackupEverySeconds) return;
  // Reset before the attempt, so a backup that fails is tried again after another 600 seconds of
  // play, not on the next frame.
  playedSinceBackup_ = 0;
  auto* file = dynamic_cast<SqliteStore*>(&session_.store());
  if (file == nullptr) return;
  std::string why;
  if (!SaveBackups(file->Path()).Make(*file, why)) out_ << "dulcora: no backup made: " << why << std::endl;
}

bool PlayLoop::AwayShown() const {
  // The report may be absent or name no window, and the id is read only when it is a number.
  if (!away_ || !away_->contains("window") || !away_->at("window").is_number()) return false;
  const GameObject* w = session_.scene().FindById(away_->at("window").get<std::uint64_t>());
  // The window may have been removed from the scene or merely hidden; neither counts as shown.
  return w != nullptr && w->activeInHierarchy();
}

// Climbs from the pressed object through its parents, so a button anywhere inside the away window
// counts as offline earnings. Without a window the loop does not run and the press counts as a
// reward.
void PlayLoop::NoteAction(const GameObject& object) {
  const bool away = away_ && away_->contains("window") && away_->at("window").is_number();
  bool offline = false;
  for (const GameObject* o = &object; away && o != nullptr && !offline; o = o->parent())
    offline = o->id() == away_->at("window").get<std::uint64_t>();
  context_ = offline ? PlayRecord::Source::Offline : PlayRecord::Source::Rewards;
  // Half a second of play, about 30 frames at 60 a second, for the money to arrive.
  contextSeconds_ = 0.5;
}

void PlayLoop::RecordPlay(double seconds) {
  // Recorded before the countdown, so the frame in which the context runs out still belongs to it;
  // later frames count as sales until another action.
  play_.Take(PlayRecord::Read(session_.scene()), seconds, context_);
  contextSeconds_ -= seconds;
  if (contextSeconds_ <= 0) context_ = PlayRecord::Source::Sales;
  sincePlaySent_ += seconds;
  // At 60 frames a second, about 120 frames pass between one save and broadcast of the record and
  // the next.
  if (sincePlaySent_ < kPlayEverySeconds) return;
  sincePlaySent_ = 0;
  play_.Save(session_.records());
  server_.Broadcast(PlayMessage());
}

std::string PlayLoop::PlayMessage() {
  Json m = play_.ToJson();
  const Culture& culture = session_.culture();
  // The game writes amounts from one up; nothing yet is a plain 0.
  const auto text = [&](double x) { return x < 1 ? std::string("0") : FormatMoneys::FormatMoney(x, culture); };
  Json texts = Json::object();
  for (const char* k : {"sales", "rewards", "offline"}) texts[k] = text(m["perMinute"][k].get<double>());
  texts["earned"] = text(play_.earned());
  texts["made"] = text(play_.made());
  texts["served"] = text(play_.served());
  m["texts"] = texts;
  const Statistics* stats = session_.scene().FindObjectOfType<Statistics>();
  const GameObject* window = stats != nullptr ? stats->statisticWrapper.get() : nullptr;
  // Null when the scene has no statistics or they have no window, so the page can tell that there
  // is nothing to go with.
  m["window"] = window != nullptr ? Json(window->id()) : Json(nullptr);
  return JsonText::Dump(m);
}

// Copies the save to a temporary file, reads that back and sends it as base64 text inside the JSON
// message, which cannot carry raw bytes.
void PlayLoop::ExportSave(std::uint64_t client) {
  auto* file = dynamic_cast<SqliteStore*>(&session_.store());
  if (file == nullptr) {
    Refuse(client, "export", std::nullopt, "this game keeps no save file");
    return;
  }
  // The process id keeps two games on one machine from using the same temporary file.
  const std::filesystem::path copy = std::filesystem::temp_directory_path() /
                                     ("dulcora-export-" + std::to_string(::getpid()) + ".db");
  std::error_code ec;
  // Clears a copy left by an earlier export. The error is ignored, as usually there is none to
  // remove.
  std::filesystem::remove(copy, ec);
  std::string why;
  if (!file->CopyTo(copy.string(), why)) {
    Refuse(client, "export", std::nullopt, why);
    return;
  }
  std::string bytes;
  {
    // The block closes the stream before the copy is removed.
    std::ifstream in(copy, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove(copy, ec);
  namespace base64 = boost::beast::detail::base64;
  std::string data(base64::encoded_size(bytes.size()), '\0');
  // The buffer is first made large enough for the encoded text, then cut to the length actually
  // written: 10 bytes become 16 characters.
  data.resize(base64::encode(data.data(), bytes.data(), bytes.size()));
  server_.Send(client, JsonText::Dump({{"type", "export"},
                             {"name", std::filesystem::path(file->Path()).filename().string()},
                             {"data", data}}));
}

void PlayLoop::ChangeSettings(std::uint64_t client, const ClientCommand& c) {
  // Changes are applied to a copy, so a refused message leaves the present settings whole.
  PlayerSettings next = settings_;
  std::string why;
  if (!next.Apply(c.settings, why)) {
    Refuse(client, "settings", std::nullopt, why);
    return;
  }
  // Compared before settings_ is overwritten. Only a real change of notation is worth a new run.
  if (next.notation != settings_.notation) notationChosen_ = true;
  settings_ = next;
  settings_.Save(session_.records());
  session_.SetNotation(settings_.notation);
  // Calls off what is already scheduled; PublishServices does the same for what the game schedules
  // later.
  if (!settings_.reminders) session_.notifications().CancelAll();
  // Goes to every page, so that all of them show the same values.
  server_.Broadcast(SettingsMessage());
}

std::string PlayLoop::SettingsMessage() const {
  const std::string& save = session_.options().savePath;
  return JsonText::Dump({{"type", "settings"},
               {"values", settings_.ToJson()},
               {"version", DULCORA_VERSION},
               {"save", save.empty() ? "(in memory)" : save}});
}

// Answers only the page that asked, naming its request so it can match the refusal to what it
// sent.
void PlayLoop::Refuse(std::uint64_t client, std::string_view request,
                      std::optional<std::uint64_t> id, const std::string& reason) {
  Json message = {{"type", "refused"}, {"request", request}, {"reason", reason}};
  if (id) message["id"] = *id;
  server_.Send(client, JsonText::Dump(message));
}

}  // namespace dulcora
