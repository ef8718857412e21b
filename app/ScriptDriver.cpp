/*
 * Reads commands one per line, runs them against a GameSession and writes results as JSON lines,
 * with failures repeated as plain text on the error stream. Run splits the line into tokens and
 * works out the free text; Execute finds the row in the Commands table and calls its method. A
 * method reports trouble by throwing Failure, which ends the run with status 2. The session is
 * created on first need and its scene started later still, so a method calls EnsureSession or
 * EnsureStarted, directly or through Object, before it touches `session_`. After `quit`, just the
 * rows marked for it work until `restart`.
 */
#include "app/ScriptDriver.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>

#include "app/FieldFinder.h"
#include "host/Animator.h"
#include "host/CharConv.h"
#include "host/Button.h"
#include "host/HostRecords.h"
#include "host/Image.h"
#include "host/OpTable.h"
#include "host/SoundSource.h"
#include "host/Text.h"
#include "host/TypeRegistry.h"
#include "services/SqliteFaultVfs.h"

namespace dulcora {
namespace {

struct Token {
  // For a quoted word, the decoded string without its quotes.
  std::string text;
  std::size_t end;  // offset just past the token in the line
};

// Words split on blanks; a word in double quotes is a JSON string.
bool Tokenize(const std::string& line, std::vector<Token>& out, std::string& error) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    // Starts a comment only where a word would begin; `a#b` is one word.
    if (line[i] == '#') break;
    if (line[i] == '"') {
      // The scan below steps over a backslash together with the character after it, so an escaped
      // quote does not end the word. A backslash at the very end carries `j` past the line, which
      // the `>=` test also reports as unterminated.
      std::size_t j = i + 1;
      while (j < line.size() && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
      if (j >= line.size()) {
        error = "unterminated quoted word";
        return false;
      }
      try {
        // The quotes are included in the piece that is parsed, so the JSON parser decodes the
        // escapes; a quoted word can therefore hold blanks, a `#` or a line break written as \n.
        out.push_back({Json::parse(line.substr(i, j - i + 1)).get<std::string>(), j + 1});
      } catch (const std::exception&) {
        error = "bad quoted word " + line.substr(i, j - i + 1);
        return false;
      }
      i = j + 1;
      continue;
    }
    // A quote inside a word is an ordinary character here: `ab"c d"` gives the two words `ab"c`
    // and `d"`.
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    out.push_back({line.substr(i, j - i), j});
    i = j;
  }
  return true;
}

// Also drops a carriage return at the end, so free text from a line ended with CR LF does not keep
// it.
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  std::size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  return s.substr(b);
}

// The rest of the line after the first n words, as typed (or a quoted word).
std::string RestAfter(const std::string& line, const std::vector<Token>& tokens, std::size_t n) {
  // `n` must be at least 1, since the text is measured from the end of word n - 1. Nothing after
  // those words gives an empty text.
  if (tokens.size() <= n) return {};
  // A single quoted word is returned decoded: after `store set k string`, the rest `"a b"` gives a
  // b without quotes.
  if (tokens.size() == n + 1 && line.find('"', tokens[n - 1].end) != std::string::npos &&
      Trim(line.substr(tokens[n - 1].end))[0] == '"')
    return tokens[n].text;
  // Cut from the line itself rather than joined from the words, so `a   b` keeps its three blanks.
  return Trim(line.substr(tokens[n - 1].end));
}

// One output line. Bytes that are not UTF-8 (a saved string, a typed path)
// come out as U+FFFD rather than stopping the driver.
std::string Line(const nlohmann::ordered_json& line) {
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The number must take up the whole word and be finite: `1.5x`, `inf` and `nan` are refused.
bool ParseDouble(const std::string& s, double& v) {
  auto [p, ec] = FromChars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(v);
}

// The whole word must be digits with an optional minus; a leading plus, a fraction or a value
// beyond 64 bits is refused.
bool ParseInt(const std::string& s, long long& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// Opens nothing. The save and the scene are first touched by a command that needs them.
ScriptDriver::ScriptDriver(SessionOptions options, const TypeRegistry& types, std::ostream& out,
                           std::ostream& err)
    : options_(std::move(options)), types_(types), out_(out), err_(err) {}

ScriptDriver::~ScriptDriver() = default;

// Returns 0 when the script ran to its end, 2 at the first line that fails, with the following
// lines not run, and 3 when the commands worked but the save still has a problem at the end.
int ScriptDriver::Run(std::istream& script) {
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    // Counts blank and comment lines as well, so the number matches the script as seen in an
    // editor.
    ++number;
    std::vector<Token> tokens;
    std::string error;
    if (!Tokenize(line, tokens, error)) {
      out_ << Line({{"line", number}, {"error", error}}) << "\n";
      err_ << "line " << number << ": " << error << "\n";
      return 2;
    }
    if (tokens.empty()) continue;
    std::vector<std::string> words;
    for (const auto& t : tokens) words.push_back(t.text);
    // Commands whose last argument is free text take the rest of the line.
    std::string rest;
    if (const Command* command = Find(words[0]))
      if (const std::size_t before = command->textAfter(words); before > 0)
        rest = RestAfter(line, tokens, before);
    try {
      Execute(number, words, rest);
      // Comes after the command's own output, so a change in the state of the save appears below
      // the line that brought it about.
      ReportSave(number);
      // A program feeding commands on a pipe waits for each answer.
      out_.flush();
    } catch (const Failure& f) {
      // A failing command may have changed the state of the save too, so that is reported before
      // the error that ends the run.
      ReportSave(number);
      out_ << Line({{"line", number}, {"error", f.message}}) << "\n";
      err_ << "line " << number << ": " << f.message << "\n";
      out_.flush();
      return 2;
    }
  }
  // Progress that never reached the save is a failed run, even when every
  // command worked.
  if (session_) {
    // No new line was read, so `number` is still the last one and a change found here is reported
    // under it.
    session_->KeepSaving();
    ReportSave(number);
    if (!session_->saveProblem().empty()) {
      out_ << Line({{"save", "unsaved"}, {"reason", session_->saveProblem()}}) << "\n";
      err_ << "dulcora: " << session_->saveProblem() << ": the latest progress is lost\n";
      out_.flush();
      return 3;
    }
  }
  out_.flush();
  return 0;
}

// Reports changes, not states: a save that keeps failing for the same reason prints one `failing`
// line however many commands follow, a different reason prints another, and recovery prints one
// `ok`.
void ScriptDriver::ReportSave(int line) {
  if (!session_) return;
  session_->CheckSave();
  const std::string& problem = session_->saveProblem();
  if (problem == reportedSaveProblem_) return;
  // `problem` refers to the session's own string, so the copy is what the next call compares with.
  reportedSaveProblem_ = problem;
  if (problem.empty()) {
    out_ << Line({{"line", line}, {"save", "ok"}}) << "\n";
    err_ << "line " << line << ": saving works again\n";
  } else {
    out_ << Line({{"line", line}, {"save", "failing"}, {"reason", problem}}) << "\n";
    err_ << "line " << line << ": " << problem << "\n";
  }
}

void ScriptDriver::Emit(int line, const std::string& cmd, const Json& value) {
  out_ << Line({{"line", line}, {"cmd", cmd}, {"value", value}}) << "\n";
}

// The count includes the command itself: `frames N` needs 2.
void ScriptDriver::Need(std::size_t count, const std::vector<std::string>& words,
                        const char* usage) {
  if (words.size() != count) throw Failure{std::string("usage: ") + usage};
}

// Does nothing once a session exists. The options are passed without being moved, because
// AdvanceCommand still reads the frame rate from them.
void ScriptDriver::EnsureSession() {
  if (session_) return;
  std::string error;
  session_ = GameSession::Create(options_, types_, error);
  if (!session_) throw Failure{error};
}

// Brings the run as far as a started scene, whatever was done before; repeated calls cost two
// tests. The quit test comes before the started test, so a session that ran and quit is refused
// rather than used.
void ScriptDriver::EnsureStarted() {
  EnsureSession();
  if (quit_)
    throw Failure{
        "the application has quit; only store, clock, log, events and "
        "notifications work until restart"};
  if (session_->started()) return;
  // Start can return several errors; they are joined with "; " into the message of one failure.
  auto errors = session_->Start();
  if (!errors.empty()) {
    std::string all;
    for (const auto& e : errors) all += (all.empty() ? "" : "; ") + e;
    throw Failure{"scene failed to load: " + all};
  }
}

void ScriptDriver::EnsureLive(const std::string&) {
  EnsureStarted();
}

// Starts the scene as a side effect, so `session_` may be used after this call without another
// check. It does not return for an unknown path but throws.
GameObject& ScriptDriver::Object(const std::string& path) {
  EnsureStarted();
  GameObject* o = session_->scene().FindPath(path);
  if (o == nullptr) throw Failure{"no object at " + path};
  return *o;
}

// Tells a misspelled type from a real one the object lacks. The registry is asked only after the
// lookup has failed.
Component& ScriptDriver::ComponentOf(GameObject& object, const std::string& type) {
  Component* c = object.GetComponentByName(type);
  if (c == nullptr) {
    if (!types_.Has(type)) throw Failure{"unknown component type " + type};
    throw Failure{"object " + session_->scene().PathOf(object) + " has no " + type};
  }
  return *c;
}

// Finds the object, then its component of type T, and throws when either is missing. `what` is the
// wording for the message, as in "object A has no text label".
template <class T>
T& ScriptDriver::Widget(const std::string& path, const char* what) {
  GameObject& o = Object(path);
  T* w = o.GetComponent<T>();
  if (w == nullptr) throw Failure{"object " + path + " has no " + what};
  return *w;
}

// Needs a started session. When the host quits during a frame the remaining ones are dropped, so
// `frames 100` can run fewer than 100.
void ScriptDriver::RunFrames(long long frames) {
  for (long long i = 0; i < frames; ++i) {
    session_->Frame();
    if (session_->host().quit()) break;
  }
}

namespace {

// Splits at the first dot and wants text on both sides: `Animator.speed` gives Animator and speed,
// `A.b.c` gives A and b.c, while `.x` and `x.` are refused.
bool SplitDotted(const std::string& s, std::string& a, std::string& b) {
  const auto dot = s.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) return false;
  a = s.substr(0, dot);
  b = s.substr(dot + 1);
  return true;
}

// The type goes with the value so that an int 1 and a float 1 can be told apart in the output.
Json StoredValue(const Store& store, const std::string& key, StoreKind kind) {
  switch (kind) {
    case StoreKind::Int:
      return {{"type", "int"}, {"value", store.GetInt(key)}};
    case StoreKind::Float:
      return {{"type", "float"}, {"value", static_cast<double>(store.GetFloat(key))}};
    case StoreKind::String:
      return {{"type", "string"}, {"value", store.GetString(key)}};
  }
  return nullptr;
}

std::string LoadErrors(const std::vector<std::string>& errors) {
  std::string all;
  for (const auto& e : errors) all += (all.empty() ? "" : "; ") + e;
  return "scene failed to load: " + all;
}

// Where a command's free text begins: the words before it, or 0 when the
// command takes none.
std::size_t NoText(const std::vector<std::string>&) {
  return 0;
}
// `timeserver reply` is two words, so the text starts after them.
std::size_t TimeserverText(const std::vector<std::string>& w) {
  return w.size() >= 2 ? 2 : 0;
}
// Three words come before the text in `record set NAME TEXT`; `record get` takes none.
std::size_t RecordText(const std::vector<std::string>& w) {
  return w.size() >= 4 && w[1] == "set" ? 3 : 0;
}
// Four words come before the value in `store set KEY KIND VALUE`. With just those four the rest is
// empty and StoreCommand asks for the missing value itself.
std::size_t StoreText(const std::vector<std::string>& w) {
  return w.size() >= 4 && w[1] == "set" ? 4 : 0;
}
// The reason follows the event for `init-failed` but the product for `failed`: in `iap failed P
// card declined` the text after three words is "card declined".
std::size_t IapText(const std::vector<std::string>& w) {
  if (w.size() >= 3 && w[1] == "init-failed") return 2;
  if (w.size() >= 4 && w[1] == "failed") return 3;
  return 0;
}

constexpr const char* kQuitMessage =
    "the application has quit; only store, clock, log, events and notifications work until "
    "restart";

}  // namespace

// The commands, in the order `dulcora script --help` lists them. Those that
// also work after quit come first.
const std::vector<ScriptDriver::Command>& ScriptDriver::Commands() {
  // Built once, on first use, and constant after that, so the pointers Find hands out stay valid.
  // A row holds the name, the usage, the help text, whether it works after quit, the function that
  // finds its free text, and the method. Rows may share a method, as `tap` and `press` do; it then
  // tells them apart by the name in the Call.
  static const std::vector<Command> commands = {
      {"store",
        "store get KEY | store has KEY | store set KEY int|float|string VALUE | store dump | "
        "store disk full|ok",
       "read or write the saved state (VALUE: the rest of the line)", true, StoreText,
       &ScriptDriver::StoreCommand},
      {"record", "record get NAME | record set NAME TEXT",
       "read or write one of the host's records in the save (TEXT: the rest of the line)", true,
       RecordText, &ScriptDriver::RecordCommand},
      {"clock", "clock | clock set DATE-TIME | clock advance SECONDS",
       "read or move the local clock", true, NoText, &ScriptDriver::ClockCommand},
      {"log", "log", "the diagnostic log lines since the last log", true, NoText,
       &ScriptDriver::LogCommand},
      {"events", "events", "the analytics calls since the last events", true, NoText,
       &ScriptDriver::EventsCommand},
      {"notifications", "notifications", "the scheduled notifications", true, NoText,
       &ScriptDriver::NotificationsCommand},
      {"restart", "restart", "a new application run on the same store and clock", true, NoText,
       &ScriptDriver::RestartCommand},
      {"timeserver", "timeserver reply TEXT | timeserver fail TEXT",
       "the answer to the pending HTTP GET, or to the next one", true, TimeserverText,
       &ScriptDriver::TimeserverCommand},
      {"start", "start", "load the scene and start it (any other command does too)", false, NoText,
       &ScriptDriver::StartCommand},
      {"frames", "frames N", "run N frames", false, NoText, &ScriptDriver::FramesCommand},
      {"advance", "advance SECONDS", "run the frames that cover SECONDS of real time", false,
       NoText, &ScriptDriver::AdvanceCommand},
      {"tap", "tap PATH", "tap an object", false, NoText, &ScriptDriver::TapCommand},
      {"press", "press PATH", "press a button", false, NoText, &ScriptDriver::TapCommand},
      {"call", "call PATH TYPE.OP [ARG...]", "run an operation of a component", false, NoText,
       &ScriptDriver::CallCommand},
      {"get", "get PATH TYPE.FIELD", "read a declared field", false, NoText,
       &ScriptDriver::GetCommand},
      {"find", "find TYPE [FIELD=VALUE]", "the paths of objects carrying that component", false,
       NoText, &ScriptDriver::FindCommand},
      {"text", "text PATH", "a label's text", false, NoText, &ScriptDriver::TextCommand},
      {"shown", "shown PATH", "whether the object is active in the hierarchy", false, NoText,
       &ScriptDriver::ShownCommand},
      {"drawn", "drawn PATH", "shown and not held hidden by an animation", false, NoText,
       &ScriptDriver::DrawnCommand},
      {"fill", "fill PATH", "an image's fill", false, NoText, &ScriptDriver::FillCommand},
      {"sprite", "sprite PATH", "an image's sprite", false, NoText, &ScriptDriver::SpriteCommand},
      {"color", "color PATH", "an image's (else a label's) colour", false, NoText,
       &ScriptDriver::ColorCommand},
      {"interactable", "interactable PATH", "a button's interactable flag", false, NoText,
       &ScriptDriver::InteractableCommand},
      {"position", "position PATH", "the world position", false, NoText,
       &ScriptDriver::PositionCommand},
      {"timescale", "timescale", "the game speed factor", false, NoText,
       &ScriptDriver::TimescaleCommand},
      {"sound", "sound PATH", "a sound source's last clip, playing and mute", false, NoText,
       &ScriptDriver::SoundCommand},
      {"anim", "anim PATH", "an animator's state, speed, parameters and triggers fired", false,
       NoText, &ScriptDriver::AnimCommand},
      {"ads", "ads initialized|loaded|load-failed|failed-to-display|hidden",
       "a rewarded-ad service event", false, NoText, &ScriptDriver::AdsCommand},
      {"iap",
       "iap init-ok | iap init-failed REASON | iap complete PRODUCT_ID | "
       "iap failed PRODUCT_ID REASON | iap platform NAME",
       "a purchase service event", false, IapText, &ScriptDriver::IapCommand},
      {"notify-receive", "notify-receive ID", "a scheduled notification arrives", false, NoText,
       &ScriptDriver::NotifyReceiveCommand},
      {"touch", "touch PHASE DX DY", "one finger, seen by the next frame", false, NoText,
       &ScriptDriver::TouchCommand},
      {"touch2", "touch2 PHASE DX DY", "two fingers, seen by the next frame", false, NoText,
       &ScriptDriver::TouchCommand},
      {"pause", "pause", "the application paused", false, NoText, &ScriptDriver::PauseCommand},
      {"resume", "resume", "the application resumed", false, NoText, &ScriptDriver::PauseCommand},
      {"quit", "quit", "the quit event: the run ends", false, NoText, &ScriptDriver::QuitCommand},
      {"reload", "reload", "a scene load in the same application run", false, NoText,
       &ScriptDriver::ReloadCommand},
  };
  return commands;
}

// Names match exactly, case included. Null for an unknown one.
const ScriptDriver::Command* ScriptDriver::Find(const std::string& name) {
  for (const Command& c : Commands())
    if (name == c.name) return &c;
  return nullptr;
}

// Built from the same table that Execute uses, so a new row shows up in the help without further
// work.
std::string ScriptDriver::CommandsHelp() {
  std::string text =
      "Commands, one a line (# starts a comment; a word in double quotes is a JSON string):\n";
  for (const Command& c : Commands()) {
    text += "  " + std::string(c.usage) + "\n      " + c.what;
    if (c.afterQuit) text += " (also after quit)";
    text += "\n";
  }
  return text;
}

void ScriptDriver::Execute(int line, const std::vector<std::string>& w, const std::string& rest) {
  const Command* command = Find(w[0]);
  // Everything but the commands that also work after quit needs a live run.
  if (quit_ && (command == nullptr || !command->afterQuit)) throw Failure{kQuitMessage};
  // Tested after the quit state, so once the application has quit even an unknown word gets the
  // message about quitting.
  if (command == nullptr) throw Failure{"unknown command " + w[0]};
  // The second word is passed as `sub` whatever it means to the command; for `tap` it is simply
  // the path.
  const Call call{line, w[0], w.size() > 1 ? w[1] : "", w, rest};
  (this->*command->run)(call);
}

void ScriptDriver::StoreCommand(const Call& c) {
  // A session is enough here: the store can be read and prepared before the scene starts, so
  // values set first are there when it loads.
  EnsureSession();
  Store& store = session_->store();
  const auto& w = c.words;
  if (c.sub == "get") {
    Need(3, w, "store get KEY");
    StoreKind kind;
    // An absent key is an answer, null, and not a failure, so the script goes on.
    if (!store.KindOf(w[2], kind)) return Emit(c.line, "store get", nullptr);
    return Emit(c.line, "store get", StoredValue(store, w[2], kind));
  }
  if (c.sub == "has") {
    Need(3, w, "store has KEY");
    return Emit(c.line, "store has", store.HasKey(w[2]));
  }
  if (c.sub == "set") {
    // More than five words are fine, since a value typed with blanks is several words and is taken
    // from `rest`.
    if (w.size() < 5) throw Failure{"usage: store set KEY int|float|string VALUE"};
    const std::string& key = w[2];
    const std::string& kind = w[3];
    if (kind == "int") {
      long long v = 0;
      // Parsed as 64 bits and then checked, so 2147483648 is refused instead of wrapping round in
      // the cast below.
      if (!ParseInt(c.rest, v) || v < INT32_MIN || v > INT32_MAX)
        throw Failure{"store set: not a 32-bit int: " + c.rest};
      store.SetInt(key, static_cast<std::int32_t>(v));
    } else if (kind == "float") {
      double v = 0;
      if (!ParseDouble(c.rest, v)) throw Failure{"store set: not a number: " + c.rest};
      store.SetFloat(key, static_cast<float>(v));
    } else if (kind == "string") {
      store.SetString(key, c.rest);
    } else {
      throw Failure{"store set: kind must be int, float or string, got " + kind};
    }
    // Shared by the three kinds; a value that was refused has thrown before it gets here.
    store.Commit();
    return;
  }
  if (c.sub == "dump") {
    Need(2, w, "store dump");
    Json all = Json::object();
    for (const auto& key : store.Keys()) {
      StoreKind kind;
      // The result is not checked because the key comes from the store's own list.
      store.KindOf(key, kind);
      all[key] = StoredValue(store, key, kind);
    }
    return Emit(c.line, "store dump", all);
  }
  if (c.sub == "disk") {
    // The save's disk plays full (every write fails) or has room again.
    Need(3, w, "store disk full|ok");
    if (w[2] != "full" && w[2] != "ok") throw Failure{"usage: store disk full|ok"};
    // Prints nothing itself. If the state of the save changes, the ReportSave that Run calls after
    // the command says so.
    SqliteFaultVfs::SetDiskFull(w[2] == "full");
    return;
  }
  throw Failure{"unknown store command " + c.sub + " (get, has, set, dump, disk)"};
}

// The host's own records in the save (the settings, the play record, ...).
void ScriptDriver::RecordCommand(const Call& c) {
  EnsureSession();
  HostRecords& records = session_->records();
  const auto& w = c.words;
  if (c.sub == "get") {
    Need(3, w, "record get NAME");
    const auto text = records.GetRecord(w[2]);
    // Null for a record that does not exist, which sets it apart from one with an empty text.
    return Emit(c.line, "record get", text ? Json(*text) : Json(nullptr));
  }
  if (c.sub == "set") {
    if (w.size() < 4) throw Failure{"usage: record set NAME TEXT"};
    records.SetRecord(w[2], c.rest);
    // Records are part of the same save, so committing the store is what writes them out.
    session_->store().Commit();
    return;
  }
  throw Failure{"unknown record command " + c.sub + " (get, set)"};
}

void ScriptDriver::ClockCommand(const Call& c) {
  EnsureSession();
  ManualClock* clock = session_->manualClock();
  // There is a clock to move only when the session runs on a manual one.
  if (clock == nullptr) throw Failure{"the clock is the machine's own here"};
  const auto& w = c.words;
  if (c.sub == "set") {
    Need(3, w, "clock set DATE-TIME");
    auto t = DateTime::ParseIso(w[2]);
    if (!t) throw Failure{"clock set: not an ISO 8601 local date-time: " + w[2]};
    clock->Set(*t);
    return;
  }
  if (c.sub == "advance") {
    Need(3, w, "clock advance SECONDS");
    double s = 0;
    if (!ParseDouble(w[2], s)) throw Failure{"clock advance: not a number: " + w[2]};
    // Moves the clock and runs no frame; the `advance` command does the reverse and runs frames. A
    // negative number is accepted here and turns the clock back.
    clock->Advance(s);
    return;
  }
  // Plain `clock` has an empty `sub` and prints the time, as `clock get` does.
  if (c.sub == "get" || c.sub.empty()) {
    return Emit(c.line, "clock", DateTime::FormatIso(clock->Now()));
  }
  throw Failure{"unknown clock command " + c.sub + " (set, advance)"};
}

void ScriptDriver::LogCommand(const Call& c) {
  Need(1, c.words, "log");
  EnsureSession();
  Emit(c.line, "log", session_->log().TakeNew());
}

void ScriptDriver::EventsCommand(const Call& c) {
  Need(1, c.words, "events");
  EnsureSession();
  Json list = Json::array();
  for (const auto& e : session_->analytics().TakeNew()) list.push_back(AnalyticsSink::ToJson(e));
  Emit(c.line, "events", list);
}

void ScriptDriver::NotificationsCommand(const Call& c) {
  Need(1, c.words, "notifications");
  // Needs no started scene, so the list can still be read after `quit`.
  EnsureSession();
  Json list = Json::array();
  for (const auto& n : session_->notifications().Scheduled())
    list.push_back({{"id", n.id},
                    {"channel", n.channelId},
                    {"title", n.notification.title},
                    {"text", n.notification.text},
                    {"fireTime", DateTime::FormatIso(n.notification.fireTime)}});
  Emit(c.line, "notifications", list);
}

void ScriptDriver::RestartCommand(const Call& c) {
  Need(1, c.words, "restart");
  EnsureSession();
  // Cleared before the load, because the commands that need a live run are refused while it is
  // set.
  quit_ = false;
  // A session that never started has no run to replace, so its first `restart` is a plain start.
  auto errors = session_->started() ? session_->Restart() : session_->Start();
  if (!errors.empty()) throw Failure{LoadErrors(errors)};
}

void ScriptDriver::TimeserverCommand(const Call& c) {
  EnsureSession();
  ScriptedHttpClient* http = session_->scriptedHttp();
  // A reply can be planted only in a client that is scripted; with another one there is nothing to
  // answer through.
  if (http == nullptr) throw Failure{"the HTTP client is not scripted here"};
  if (c.sub == "reply") return http->Reply(c.rest);
  if (c.sub == "fail") return http->Fail(c.rest);
  throw Failure{"usage: timeserver reply TEXT | timeserver fail TEXT"};
}

void ScriptDriver::StartCommand(const Call& c) {
  Need(1, c.words, "start");
  EnsureStarted();
}

void ScriptDriver::FramesCommand(const Call& c) {
  Need(2, c.words, "frames N");
  long long n = 0;
  // Checked before the scene is started, so a mistyped count fails without loading anything.
  if (!ParseInt(c.words[1], n) || n < 0) throw Failure{"frames: not a count: " + c.words[1]};
  EnsureStarted();
  RunFrames(n);
}

void ScriptDriver::AdvanceCommand(const Call& c) {
  Need(2, c.words, "advance SECONDS");
  double s = 0;
  if (!ParseDouble(c.words[1], s) || s < 0) throw Failure{"advance: not a duration: " + c.words[1]};
  EnsureStarted();
  // Rounds to the nearest whole frame: at 60 frames a second, 0.5 s runs 30 frames, 0.01 s (0.6 of
  // a frame) runs 1, and 0.005 s (0.3) runs none.
  RunFrames(std::llround(s * options_.timing.frameRate));
}

void ScriptDriver::TapCommand(const Call& c) {
  Need(2, c.words, "tap PATH | press PATH");
  GameObject& o = Object(c.words[1]);
  // An empty reason means the tap or press was accepted. A refusal is printed as a result and the
  // script goes on, unlike a bad path, which ends it.
  const std::string why = c.name == "tap" ? session_->host().Tap(o) : session_->host().Press(o);
  if (!why.empty())
    out_ << Line({{"line", c.line}, {"cmd", c.name}, {"refused", why}}) << "\n";
}

void ScriptDriver::CallCommand(const Call& c) {
  const auto& w = c.words;
  if (w.size() < 3) throw Failure{"usage: call PATH TYPE.OP [ARG...]"};
  std::string type, op;
  if (!SplitDotted(w[2], type, op)) throw Failure{"call: expected TYPE.OP, got " + w[2]};
  GameObject& o = Object(w[1]);
  Component& component = ComponentOf(o, type);
  // Each argument is handed over as a JSON string, even one that looks like a number: `5` arrives
  // as "5", and making sense of it is up to the operation.
  std::vector<Json> args(w.begin() + 3, w.end());
  OpResult r = OpTable::Call(component, op, args);
  if (!r.ok()) throw Failure{"call " + type + "." + op + ": " + r.error};
  // An operation without a result prints no line, so a program reading the output cannot count on
  // one per call.
  if (!r.value.is_null()) Emit(c.line, "call", r.value);
}

void ScriptDriver::GetCommand(const Call& c) {
  const auto& w = c.words;
  Need(3, w, "get PATH TYPE.FIELD");
  std::string type, field;
  if (!SplitDotted(w[2], type, field)) throw Failure{"get: expected TYPE.FIELD, got " + w[2]};
  GameObject& o = Object(w[1]);
  Component& component = ComponentOf(o, type);
  FieldFinder finder(field);
  // The finder is passed over the component's declared fields and keeps the one whose name
  // matches; `found` stays empty when there is none.
  component.Fields(finder);
  if (!finder.found) throw Failure{type + " has no field " + field};
  // The scene is given along because a field that refers to an object is written as a path in it.
  Emit(c.line, "get", finder.found->Get(session_->scene()));
}

void ScriptDriver::FindCommand(const Call& c) {
  const auto& w = c.words;
  if (w.size() != 2 && w.size() != 3) throw Failure{"usage: find TYPE [FIELD=VALUE]"};
  EnsureStarted();
  // Without this check a misspelled type would look like a type no object carries, and print an
  // empty list.
  if (!types_.Has(w[1])) throw Failure{"unknown component type " + w[1]};
  std::string field;
  Json want;
  if (w.size() == 3) {
    // Splits at the first `=`, so the value may contain more of them.
    const auto eq = w[2].find('=');
    if (eq == std::string::npos || eq == 0) throw Failure{"find: expected FIELD=VALUE"};
    field = w[2].substr(0, eq);
    const std::string value = w[2].substr(eq + 1);
    try {
      // Tried as JSON first and taken as plain text otherwise: `n=3` looks for the number 3,
      // `n=true` for a boolean, `n=abc` for the string abc, and `n="3"` for the string 3.
      want = Json::parse(value);
    } catch (const std::exception&) {
      want = value;
    }
  }
  Json paths = Json::array();
  Scene& scene = session_->scene();
  std::string missing;
  scene.ForEachObject([&](GameObject& o) {
    for (const auto& component : o.components()) {
      if (component->destroyed() || component->TypeName() != w[1]) continue;
      if (!field.empty()) {
        FieldFinder finder(field);
        component->Fields(finder);
        if (!finder.found) {
          missing = field;
          // Returning false ends the walk over the scene, and the error is raised after it; true
          // goes on to the next object.
          return false;
        }
        Json got = finder.found->Get(scene);
        // Numbers that differ in kind still match when they are equal as doubles, so 3 finds a
        // field holding 3.0. A mismatch moves on to the next component, as an object may carry
        // several of the type.
        if (got != want &&
            !(got.is_number() && want.is_number() && got.get<double>() == want.get<double>()))
          continue;
      }
      paths.push_back(scene.PathOf(o));
      // One match is enough, so an object with two matching components is listed once.
      break;
    }
    return true;
  });
  if (!missing.empty()) throw Failure{w[1] + " has no field " + missing};
  Emit(c.line, "find", paths);
}

void ScriptDriver::TextCommand(const Call& c) {
  Need(2, c.words, "text PATH");
  Emit(c.line, c.name, Widget<Text>(c.words[1], "text label").text);
}

void ScriptDriver::ShownCommand(const Call& c) {
  Need(2, c.words, "shown PATH");
  Emit(c.line, c.name, Object(c.words[1]).activeInHierarchy());
}

void ScriptDriver::DrawnCommand(const Call& c) {
  Need(2, c.words, "drawn PATH");
  const GameObject& o = Object(c.words[1]);
  Emit(c.line, c.name, o.activeInHierarchy() && !Animator::HiddenByAnimation(o));
}

void ScriptDriver::FillCommand(const Call& c) {
  Need(2, c.words, "fill PATH");
  Emit(c.line, c.name, static_cast<double>(Widget<Image>(c.words[1], "image").fillAmount));
}

void ScriptDriver::SpriteCommand(const Call& c) {
  Need(2, c.words, "sprite PATH");
  Emit(c.line, c.name, Widget<Image>(c.words[1], "image").sprite);
}

void ScriptDriver::ColorCommand(const Call& c) {
  Need(2, c.words, "color PATH");
  GameObject& o = Object(c.words[1]);
  // The image wins when an object has both; the label is asked only when there is no image.
  if (auto* img = o.GetComponent<Image>())
    return Emit(c.line, c.name, FieldTraits<Color>::Get(img->color, session_->scene()));
  if (auto* txt = o.GetComponent<Text>())
    return Emit(c.line, c.name, FieldTraits<Color>::Get(txt->color, session_->scene()));
  throw Failure{"object " + c.words[1] + " has no image or text label"};
}

void ScriptDriver::InteractableCommand(const Call& c) {
  Need(2, c.words, "interactable PATH");
  Emit(c.line, c.name, Widget<Button>(c.words[1], "button").interactable);
}

void ScriptDriver::PositionCommand(const Call& c) {
  Need(2, c.words, "position PATH");
  // The object first: finding it starts the session that the scene belongs to.
  const GameObject& o = Object(c.words[1]);
  Emit(c.line, c.name, FieldTraits<Vec3>::Get(o.position(), session_->scene()));
}

void ScriptDriver::TimescaleCommand(const Call& c) {
  Need(1, c.words, "timescale");
  EnsureStarted();
  Emit(c.line, c.name, static_cast<double>(session_->host().timeScale()));
}

void ScriptDriver::SoundCommand(const Call& c) {
  Need(2, c.words, "sound PATH");
  auto& s = Widget<SoundSource>(c.words[1], "sound source");
  Emit(c.line, c.name, {{"clip", s.lastPlayed()}, {"playing", s.isPlaying()}, {"mute", s.mute}});
}

void ScriptDriver::AnimCommand(const Call& c) {
  Need(2, c.words, "anim PATH");
  auto& a = Widget<Animator>(c.words[1], "animator");
  Emit(c.line, c.name,
       {{"state", a.currentState()},
        {"speed", static_cast<double>(a.speed)},
        {"parameters", a.Parameters()},
        {"triggers", a.TakeFiredTriggers()}});
}

void ScriptDriver::AdsCommand(const Call& c) {
  Need(2, c.words, "ads initialized|loaded|load-failed|failed-to-display|hidden");
  EnsureStarted();
  std::string why;
  // Each event sets this through its own call, which fills `why` when it refuses; the shared test
  // at the end turns a refusal into a failure that names the event.
  bool ok = false;
  SimulatedAdNetwork& ads = session_->ads();
  const std::string& sub = c.sub;
  if (sub == "initialized")
    ok = ads.ScriptInitialized(why);
  else if (sub == "loaded")
    ok = ads.ScriptLoaded(why);
  else if (sub == "load-failed")
    ok = ads.ScriptLoadFailed(why);
  else if (sub == "failed-to-display")
    ok = ads.ScriptFailedToDisplay(why);
  else if (sub == "hidden")
    ok = ads.ScriptHidden(why);
  else
    throw Failure{"unknown ads event " + sub};
  if (!ok) throw Failure{"ads " + sub + ": " + why};
}

void ScriptDriver::IapCommand(const Call& c) {
  EnsureStarted();
  SandboxStore& iap = session_->purchases();
  const auto& w = c.words;
  const std::string& sub = c.sub;
  std::string why;
  bool ok = false;
  if (sub == "init-ok") {
    Need(2, w, "iap init-ok");
    ok = iap.ScriptInitOk(why);
  } else if (sub == "init-failed") {
    // Tests the text and not the number of words, because a reason may be several words long.
    if (c.rest.empty()) throw Failure{"usage: iap init-failed REASON"};
    ok = iap.ScriptInitFailed(c.rest, why);
  } else if (sub == "complete") {
    Need(3, w, "iap complete PRODUCT_ID");
    ok = iap.ScriptComplete(w[2], why);
  } else if (sub == "failed") {
    if (w.size() < 4) throw Failure{"usage: iap failed PRODUCT_ID REASON"};
    // The product is the third word and the reason is everything after it, as typed.
    ok = iap.ScriptFailed(w[2], c.rest, why);
  } else if (sub == "platform") {
    Need(3, w, "iap platform NAME");
    ok = iap.ScriptPlatform(w[2], why);
  } else {
    throw Failure{"unknown iap command " + sub};
  }
  if (!ok) throw Failure{"iap " + sub + ": " + why};
}

void ScriptDriver::NotifyReceiveCommand(const Call& c) {
  Need(2, c.words, "notify-receive ID");
  long long id = 0;
  if (!ParseInt(c.words[1], id)) throw Failure{"notify-receive: not an id: " + c.words[1]};
  EnsureStarted();
  std::string why;
  if (!session_->notifications().Receive(static_cast<int>(id), why))
    throw Failure{"notify-receive: " + why};
}

void ScriptDriver::TouchCommand(const Call& c) {
  const auto& w = c.words;
  Need(4, w, "touch PHASE DX DY | touch2 PHASE DX DY");
  EnsureStarted();
  static const std::pair<const char*, TouchPhase> phases[] = {
      {"began", TouchPhase::Began},
      {"moved", TouchPhase::Moved},
      {"stationary", TouchPhase::Stationary},
      {"ended", TouchPhase::Ended},
      {"canceled", TouchPhase::Canceled}};
  TouchPhase phase{};
  bool known = false;
  for (const auto& [name, p] : phases)
    if (c.sub == name) phase = p, known = true;
  if (!known) throw Failure{"touch: phase must be began, moved, stationary, ended or canceled"};
  double dx = 0, dy = 0;
  if (!ParseDouble(w[2], dx) || !ParseDouble(w[3], dy))
    throw Failure{"touch: DX DY must be numbers"};
  const Vec2 screen = session_->host().screenSize();
  // The finger is put at the middle of the screen whatever the phase. DX and DY go in as a value
  // of their own and do not shift that position.
  Touch t{phase, {screen.x / 2, screen.y / 2}, {static_cast<float>(dx), static_cast<float>(dy)}};
  std::vector<Touch> touches{t};
  if (c.name == "touch2") {
    Touch second = t;
    // Same phase and movement, 200 to the right of the first finger, so the distance between the
    // two stays 200 from one command to the next.
    second.position.x += 200;
    touches.push_back(second);
  }
  // Hands over the whole list of fingers and runs no frame; the game sees them when a later
  // `frames` or `advance` does.
  session_->host().SetTouches(std::move(touches));
}

void ScriptDriver::PauseCommand(const Call& c) {
  Need(1, c.words, "pause | resume");
  EnsureStarted();
  session_->Pause(c.name == "pause");
}

void ScriptDriver::QuitCommand(const Call& c) {
  Need(1, c.words, "quit");
  // A script that quits first thing still starts the application, so there is a run to end.
  EnsureStarted();
  session_->Quit();
  // Set after the session has quit. The session itself is kept, which is how `store`, `log` and
  // `events` can still be answered.
  quit_ = true;
}

void ScriptDriver::ReloadCommand(const Call& c) {
  Need(1, c.words, "reload");
  // As the first command, `reload` starts the scene and then loads it again. Unlike `restart` it
  // is refused after quit, since it belongs to a run that is still going.
  EnsureStarted();
  auto errors = session_->Reload();
  if (!errors.empty()) throw Failure{LoadErrors(errors)};
}

}  // namespace dulcora
