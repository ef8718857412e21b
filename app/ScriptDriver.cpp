#include "app/ScriptDriver.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>

#include "host/Animator.h"
#include "host/CharConv.h"
#include "host/Button.h"
#include "host/Image.h"
#include "host/OpTable.h"
#include "host/SoundSource.h"
#include "host/Text.h"
#include "host/TypeRegistry.h"

namespace dulcora {
namespace {

struct Token {
  std::string text;
  std::size_t end;  // offset just past the token in the line
};

// Words split on blanks; a word in double quotes is a JSON string.
bool Tokenize(const std::string& line, std::vector<Token>& out, std::string& error) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    if (line[i] == '#') break;
    if (line[i] == '"') {
      std::size_t j = i + 1;
      while (j < line.size() && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
      if (j >= line.size()) {
        error = "unterminated quoted word";
        return false;
      }
      try {
        out.push_back({Json::parse(line.substr(i, j - i + 1)).get<std::string>(), j + 1});
      } catch (const std::exception&) {
        error = "bad quoted word " + line.substr(i, j - i + 1);
        return false;
      }
      i = j + 1;
      continue;
    }
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    out.push_back({line.substr(i, j - i), j});
    i = j;
  }
  return true;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  std::size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  return s.substr(b);
}

// The rest of the line after the first n words, as typed (or a quoted word).
std::string RestAfter(const std::string& line, const std::vector<Token>& tokens, std::size_t n) {
  if (tokens.size() <= n) return {};
  if (tokens.size() == n + 1 && line.find('"', tokens[n - 1].end) != std::string::npos &&
      Trim(line.substr(tokens[n - 1].end))[0] == '"')
    return tokens[n].text;
  return Trim(line.substr(tokens[n - 1].end));
}

bool ParseDouble(const std::string& s, double& v) {
  auto [p, ec] = FromChars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(v);
}

bool ParseInt(const std::string& s, long long& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

class FieldFinder final : public FieldVisitor {
 public:
  explicit FieldFinder(std::string_view name) : name_(name) {}
  void Visit(std::string_view name, FieldHandle& field) override {
    if (!found && name == name_) found = field.Clone();
  }
  std::unique_ptr<FieldHandle> found;

 private:
  std::string_view name_;
};

}  // namespace

ScriptDriver::ScriptDriver(SessionOptions options, const TypeRegistry& types, std::ostream& out,
                           std::ostream& err)
    : options_(std::move(options)), types_(types), out_(out), err_(err) {}

ScriptDriver::~ScriptDriver() = default;

int ScriptDriver::Run(std::istream& script) {
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    std::vector<Token> tokens;
    std::string error;
    if (!Tokenize(line, tokens, error)) {
      out_ << nlohmann::ordered_json{{"line", number}, {"error", error}}.dump() << "\n";
      err_ << "line " << number << ": " << error << "\n";
      return 2;
    }
    if (tokens.empty()) continue;
    std::vector<std::string> words;
    for (const auto& t : tokens) words.push_back(t.text);
    // Commands whose last argument is free text take the rest of the line.
    std::string rest;
    const std::string& w0 = words[0];
    if (w0 == "timeserver" && words.size() >= 2) rest = RestAfter(line, tokens, 2);
    if (w0 == "store" && words.size() >= 4 && words[1] == "set") rest = RestAfter(line, tokens, 4);
    if (w0 == "iap" && words.size() >= 3 && words[1] == "init-failed")
      rest = RestAfter(line, tokens, 2);
    if (w0 == "iap" && words.size() >= 4 && words[1] == "failed") rest = RestAfter(line, tokens, 3);
    try {
      Execute(number, words, rest);
      // A program feeding commands on a pipe waits for each answer.
      out_.flush();
    } catch (const Failure& f) {
      out_ << nlohmann::ordered_json{{"line", number}, {"error", f.message}}.dump() << "\n";
      err_ << "line " << number << ": " << f.message << "\n";
      out_.flush();
      return 2;
    }
  }
  out_.flush();
  return 0;
}

void ScriptDriver::Emit(int line, const std::string& cmd, const Json& value) {
  out_ << nlohmann::ordered_json{{"line", line}, {"cmd", cmd}, {"value", value}}.dump() << "\n";
}

void ScriptDriver::Need(std::size_t count, const std::vector<std::string>& words,
                        const char* usage) {
  if (words.size() != count) throw Failure{std::string("usage: ") + usage};
}

void ScriptDriver::EnsureSession() {
  if (session_) return;
  std::string error;
  session_ = GameSession::Create(options_, types_, error);
  if (!session_) throw Failure{error};
}

void ScriptDriver::EnsureStarted() {
  EnsureSession();
  if (quit_) throw Failure{"the application has quit; only store, clock, log, events and "
                           "notifications work until restart"};
  if (session_->started()) return;
  auto errors = session_->Start();
  if (!errors.empty()) {
    std::string all;
    for (const auto& e : errors) all += (all.empty() ? "" : "; ") + e;
    throw Failure{"scene failed to load: " + all};
  }
}

void ScriptDriver::EnsureLive(const std::string&) { EnsureStarted(); }

GameObject& ScriptDriver::Object(const std::string& path) {
  EnsureStarted();
  GameObject* o = session_->scene().FindPath(path);
  if (o == nullptr) throw Failure{"no object at " + path};
  return *o;
}

Component& ScriptDriver::ComponentOf(GameObject& object, const std::string& type) {
  Component* c = object.GetComponentByName(type);
  if (c == nullptr) {
    if (!types_.Has(type)) throw Failure{"unknown component type " + type};
    throw Failure{"object " + session_->scene().PathOf(object) + " has no " + type};
  }
  return *c;
}

template <class T>
T& ScriptDriver::Widget(const std::string& path, const char* what) {
  GameObject& o = Object(path);
  T* w = o.GetComponent<T>();
  if (w == nullptr) throw Failure{"object " + path + " has no " + what};
  return *w;
}

void ScriptDriver::RunFrames(long long frames) {
  for (long long i = 0; i < frames; ++i) {
    session_->Frame();
    if (session_->host().quit()) break;
  }
}

void ScriptDriver::Execute(int line, const std::vector<std::string>& w, const std::string& rest) {
  const std::string& cmd = w[0];
  const std::string sub = w.size() > 1 ? w[1] : "";
  auto splitDotted = [](const std::string& s, std::string& a, std::string& b) {
    const auto dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) return false;
    a = s.substr(0, dot);
    b = s.substr(dot + 1);
    return true;
  };

  // Commands that also work after quit.
  if (cmd == "store") {
    EnsureSession();
    Store& store = session_->store();
    if (sub == "get") {
      Need(3, w, "store get KEY");
      StoreKind kind;
      if (!store.KindOf(w[2], kind)) return Emit(line, "store get", nullptr);
      Json v;
      switch (kind) {
        case StoreKind::Int:
          v = {{"type", "int"}, {"value", store.GetInt(w[2])}};
          break;
        case StoreKind::Float:
          v = {{"type", "float"}, {"value", static_cast<double>(store.GetFloat(w[2]))}};
          break;
        case StoreKind::String:
          v = {{"type", "string"}, {"value", store.GetString(w[2])}};
          break;
      }
      return Emit(line, "store get", v);
    }
    if (sub == "has") {
      Need(3, w, "store has KEY");
      return Emit(line, "store has", store.HasKey(w[2]));
    }
    if (sub == "set") {
      if (w.size() < 5) throw Failure{"usage: store set KEY int|float|string VALUE"};
      const std::string& key = w[2];
      const std::string& kind = w[3];
      if (kind == "int") {
        long long v = 0;
        if (!ParseInt(rest, v) || v < INT32_MIN || v > INT32_MAX)
          throw Failure{"store set: not a 32-bit int: " + rest};
        store.SetInt(key, static_cast<std::int32_t>(v));
      } else if (kind == "float") {
        double v = 0;
        if (!ParseDouble(rest, v)) throw Failure{"store set: not a number: " + rest};
        store.SetFloat(key, static_cast<float>(v));
      } else if (kind == "string") {
        store.SetString(key, rest);
      } else {
        throw Failure{"store set: kind must be int, float or string, got " + kind};
      }
      store.Commit();
      return;
    }
    if (sub == "dump") {
      Need(2, w, "store dump");
      Json all = Json::object();
      for (const auto& key : store.Keys()) {
        StoreKind kind;
        store.KindOf(key, kind);
        switch (kind) {
          case StoreKind::Int:
            all[key] = {{"type", "int"}, {"value", store.GetInt(key)}};
            break;
          case StoreKind::Float:
            all[key] = {{"type", "float"}, {"value", static_cast<double>(store.GetFloat(key))}};
            break;
          case StoreKind::String:
            all[key] = {{"type", "string"}, {"value", store.GetString(key)}};
            break;
        }
      }
      return Emit(line, "store dump", all);
    }
    throw Failure{"unknown store command " + sub + " (get, has, set, dump)"};
  }
  if (cmd == "clock") {
    EnsureSession();
    ManualClock* clock = session_->manualClock();
    if (clock == nullptr) throw Failure{"the clock is the machine's own here"};
    if (sub == "set") {
      Need(3, w, "clock set DATE-TIME");
      auto t = DateTime::ParseIso(w[2]);
      if (!t) throw Failure{"clock set: not an ISO 8601 local date-time: " + w[2]};
      clock->Set(*t);
      return;
    }
    if (sub == "advance") {
      Need(3, w, "clock advance SECONDS");
      double s = 0;
      if (!ParseDouble(w[2], s)) throw Failure{"clock advance: not a number: " + w[2]};
      clock->Advance(s);
      return;
    }
    if (sub == "get" || sub.empty()) {
      return Emit(line, "clock", DateTime::FormatIso(clock->Now()));
    }
    throw Failure{"unknown clock command " + sub + " (set, advance)"};
  }
  if (cmd == "log") {
    Need(1, w, "log");
    EnsureSession();
    return Emit(line, "log", session_->log().TakeNew());
  }
  if (cmd == "events") {
    Need(1, w, "events");
    EnsureSession();
    Json list = Json::array();
    for (const auto& e : session_->analytics().TakeNew()) list.push_back(AnalyticsSink::ToJson(e));
    return Emit(line, "events", list);
  }
  if (cmd == "notifications") {
    Need(1, w, "notifications");
    EnsureSession();
    Json list = Json::array();
    for (const auto& n : session_->notifications().Scheduled())
      list.push_back({{"id", n.id},
                      {"channel", n.channelId},
                      {"title", n.notification.title},
                      {"text", n.notification.text},
                      {"fireTime", DateTime::FormatIso(n.notification.fireTime)}});
    return Emit(line, "notifications", list);
  }
  if (cmd == "restart") {
    Need(1, w, "restart");
    EnsureSession();
    quit_ = false;
    auto errors = session_->started() ? session_->Restart() : session_->Start();
    if (!errors.empty()) {
      std::string all;
      for (const auto& e : errors) all += (all.empty() ? "" : "; ") + e;
      throw Failure{"scene failed to load: " + all};
    }
    return;
  }
  if (cmd == "timeserver") {
    EnsureSession();
    ScriptedHttpClient* http = session_->scriptedHttp();
    if (http == nullptr) throw Failure{"the HTTP client is not scripted here"};
    if (sub == "reply") return http->Reply(rest);
    if (sub == "fail") return http->Fail(rest);
    throw Failure{"usage: timeserver reply TEXT | timeserver fail TEXT"};
  }

  // Everything else needs a live application run.
  if (quit_)
    throw Failure{"the application has quit; only store, clock, log, events and notifications "
                  "work until restart"};

  if (cmd == "start") {
    Need(1, w, "start");
    EnsureStarted();
    return;
  }
  if (cmd == "frames") {
    Need(2, w, "frames N");
    long long n = 0;
    if (!ParseInt(w[1], n) || n < 0) throw Failure{"frames: not a count: " + w[1]};
    EnsureStarted();
    RunFrames(n);
    return;
  }
  if (cmd == "advance") {
    Need(2, w, "advance SECONDS");
    double s = 0;
    if (!ParseDouble(w[1], s) || s < 0) throw Failure{"advance: not a duration: " + w[1]};
    EnsureStarted();
    RunFrames(std::llround(s * options_.timing.frameRate));
    return;
  }
  if (cmd == "tap" || cmd == "press") {
    Need(2, w, "tap PATH | press PATH");
    GameObject& o = Object(w[1]);
    const std::string why = cmd == "tap" ? session_->host().Tap(o) : session_->host().Press(o);
    if (!why.empty())
      out_ << nlohmann::ordered_json{{"line", line}, {"cmd", cmd}, {"refused", why}}.dump() << "\n";
    return;
  }
  if (cmd == "call") {
    if (w.size() < 3) throw Failure{"usage: call PATH TYPE.OP [ARG...]"};
    std::string type, op;
    if (!splitDotted(w[2], type, op)) throw Failure{"call: expected TYPE.OP, got " + w[2]};
    GameObject& o = Object(w[1]);
    Component& c = ComponentOf(o, type);
    std::vector<Json> args(w.begin() + 3, w.end());
    OpResult r = OpTable::Call(c, op, args);
    if (!r.ok()) throw Failure{"call " + type + "." + op + ": " + r.error};
    if (!r.value.is_null()) Emit(line, "call", r.value);
    return;
  }
  if (cmd == "get") {
    Need(3, w, "get PATH TYPE.FIELD");
    std::string type, field;
    if (!splitDotted(w[2], type, field)) throw Failure{"get: expected TYPE.FIELD, got " + w[2]};
    GameObject& o = Object(w[1]);
    Component& c = ComponentOf(o, type);
    FieldFinder finder(field);
    c.Fields(finder);
    if (!finder.found) throw Failure{type + " has no field " + field};
    return Emit(line, "get", finder.found->Get(session_->scene()));
  }
  if (cmd == "find") {
    if (w.size() != 2 && w.size() != 3) throw Failure{"usage: find TYPE [FIELD=VALUE]"};
    EnsureStarted();
    if (!types_.Has(w[1])) throw Failure{"unknown component type " + w[1]};
    std::string field;
    Json want;
    if (w.size() == 3) {
      const auto eq = w[2].find('=');
      if (eq == std::string::npos || eq == 0) throw Failure{"find: expected FIELD=VALUE"};
      field = w[2].substr(0, eq);
      const std::string value = w[2].substr(eq + 1);
      try {
        want = Json::parse(value);
      } catch (const std::exception&) {
        want = value;
      }
    }
    Json paths = Json::array();
    Scene& scene = session_->scene();
    std::string missing;
    scene.ForEachObject([&](GameObject& o) {
      for (const auto& c : o.components()) {
        if (c->destroyed() || c->TypeName() != w[1]) continue;
        if (!field.empty()) {
          FieldFinder finder(field);
          c->Fields(finder);
          if (!finder.found) {
            missing = field;
            return false;
          }
          Json got = finder.found->Get(scene);
          if (got != want && !(got.is_number() && want.is_number() &&
                               got.get<double>() == want.get<double>()))
            continue;
        }
        paths.push_back(scene.PathOf(o));
        break;
      }
      return true;
    });
    if (!missing.empty()) throw Failure{w[1] + " has no field " + missing};
    return Emit(line, "find", paths);
  }
  if (cmd == "text") {
    Need(2, w, "text PATH");
    return Emit(line, cmd, Widget<Text>(w[1], "text label").text);
  }
  if (cmd == "shown") {
    Need(2, w, "shown PATH");
    return Emit(line, cmd, Object(w[1]).activeInHierarchy());
  }
  if (cmd == "drawn") {
    Need(2, w, "drawn PATH");
    const GameObject& o = Object(w[1]);
    return Emit(line, cmd, o.activeInHierarchy() && !Animator::HiddenByAnimation(o));
  }
  if (cmd == "fill") {
    Need(2, w, "fill PATH");
    return Emit(line, cmd, static_cast<double>(Widget<Image>(w[1], "image").fillAmount));
  }
  if (cmd == "sprite") {
    Need(2, w, "sprite PATH");
    return Emit(line, cmd, Widget<Image>(w[1], "image").sprite);
  }
  if (cmd == "color") {
    Need(2, w, "color PATH");
    GameObject& o = Object(w[1]);
    if (auto* img = o.GetComponent<Image>()) return Emit(line, cmd, FieldTraits<Color>::Get(img->color, session_->scene()));
    if (auto* txt = o.GetComponent<Text>()) return Emit(line, cmd, FieldTraits<Color>::Get(txt->color, session_->scene()));
    throw Failure{"object " + w[1] + " has no image or text label"};
  }
  if (cmd == "interactable") {
    Need(2, w, "interactable PATH");
    return Emit(line, cmd, Widget<Button>(w[1], "button").interactable);
  }
  if (cmd == "position") {
    Need(2, w, "position PATH");
    return Emit(line, cmd, FieldTraits<Vec3>::Get(Object(w[1]).position(), session_->scene()));
  }
  if (cmd == "timescale") {
    Need(1, w, "timescale");
    EnsureStarted();
    return Emit(line, cmd, static_cast<double>(session_->host().timeScale()));
  }
  if (cmd == "sound") {
    Need(2, w, "sound PATH");
    auto& s = Widget<SoundSource>(w[1], "sound source");
    return Emit(line, cmd,
                {{"clip", s.lastPlayed()}, {"playing", s.isPlaying()}, {"mute", s.mute}});
  }
  if (cmd == "anim") {
    Need(2, w, "anim PATH");
    auto& a = Widget<Animator>(w[1], "animator");
    return Emit(line, cmd,
                {{"state", a.currentState()},
                 {"speed", static_cast<double>(a.speed)},
                 {"parameters", a.Parameters()},
                 {"triggers", a.TakeFiredTriggers()}});
  }
  if (cmd == "ads") {
    Need(2, w, "ads initialized|loaded|load-failed|failed-to-display|hidden");
    EnsureStarted();
    std::string why;
    bool ok = false;
    SimulatedAdNetwork& ads = session_->ads();
    if (sub == "initialized") ok = ads.ScriptInitialized(why);
    else if (sub == "loaded") ok = ads.ScriptLoaded(why);
    else if (sub == "load-failed") ok = ads.ScriptLoadFailed(why);
    else if (sub == "failed-to-display") ok = ads.ScriptFailedToDisplay(why);
    else if (sub == "hidden") ok = ads.ScriptHidden(why);
    else throw Failure{"unknown ads event " + sub};
    if (!ok) throw Failure{"ads " + sub + ": " + why};
    return;
  }
  if (cmd == "iap") {
    EnsureStarted();
    SandboxStore& iap = session_->purchases();
    std::string why;
    bool ok = false;
    if (sub == "init-ok") {
      Need(2, w, "iap init-ok");
      ok = iap.ScriptInitOk(why);
    } else if (sub == "init-failed") {
      if (rest.empty()) throw Failure{"usage: iap init-failed REASON"};
      ok = iap.ScriptInitFailed(rest, why);
    } else if (sub == "complete") {
      Need(3, w, "iap complete PRODUCT_ID");
      ok = iap.ScriptComplete(w[2], why);
    } else if (sub == "failed") {
      if (w.size() < 4) throw Failure{"usage: iap failed PRODUCT_ID REASON"};
      ok = iap.ScriptFailed(w[2], rest, why);
    } else if (sub == "platform") {
      Need(3, w, "iap platform NAME");
      ok = iap.ScriptPlatform(w[2], why);
    } else {
      throw Failure{"unknown iap command " + sub};
    }
    if (!ok) throw Failure{"iap " + sub + ": " + why};
    return;
  }
  if (cmd == "notify-receive") {
    Need(2, w, "notify-receive ID");
    long long id = 0;
    if (!ParseInt(w[1], id)) throw Failure{"notify-receive: not an id: " + w[1]};
    EnsureStarted();
    std::string why;
    if (!session_->notifications().Receive(static_cast<int>(id), why))
      throw Failure{"notify-receive: " + why};
    return;
  }
  if (cmd == "touch" || cmd == "touch2") {
    Need(4, w, "touch PHASE DX DY | touch2 PHASE DX DY");
    EnsureStarted();
    static const std::pair<const char*, TouchPhase> phases[] = {
        {"began", TouchPhase::Began},     {"moved", TouchPhase::Moved},
        {"stationary", TouchPhase::Stationary}, {"ended", TouchPhase::Ended},
        {"canceled", TouchPhase::Canceled}};
    TouchPhase phase{};
    bool known = false;
    for (const auto& [name, p] : phases)
      if (sub == name) phase = p, known = true;
    if (!known) throw Failure{"touch: phase must be began, moved, stationary, ended or canceled"};
    double dx = 0, dy = 0;
    if (!ParseDouble(w[2], dx) || !ParseDouble(w[3], dy)) throw Failure{"touch: DX DY must be numbers"};
    const Vec2 screen = session_->host().screenSize();
    Touch t{phase, {screen.x / 2, screen.y / 2}, {static_cast<float>(dx), static_cast<float>(dy)}};
    std::vector<Touch> touches{t};
    if (cmd == "touch2") {
      Touch second = t;
      second.position.x += 200;
      touches.push_back(second);
    }
    session_->host().SetTouches(std::move(touches));
    return;
  }
  if (cmd == "pause" || cmd == "resume") {
    Need(1, w, "pause | resume");
    EnsureStarted();
    session_->Pause(cmd == "pause");
    return;
  }
  if (cmd == "quit") {
    Need(1, w, "quit");
    EnsureStarted();
    session_->Quit();
    quit_ = true;
    return;
  }
  if (cmd == "reload") {
    Need(1, w, "reload");
    EnsureStarted();
    auto errors = session_->Reload();
    if (!errors.empty()) {
      std::string all;
      for (const auto& e : errors) all += (all.empty() ? "" : "; ") + e;
      throw Failure{"scene failed to load: " + all};
    }
    return;
  }
  throw Failure{"unknown command " + cmd};
}

}  // namespace dulcora
