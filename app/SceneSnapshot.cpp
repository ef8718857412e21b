/*
 * Keeps a record of each object as last sent and writes the difference from the live scene as JSON
 * text. Delta walks the scene; two version counters let it pass over untouched objects, compare
 * just the transform, or rebuild the whole record through Look. Full writes the stored records
 * rather than the live objects, so a client that joins between two Delta calls starts from the
 * state the next delta is computed against. Delta updates those records as it writes, so a text it
 * returned is not produced a second time. Reset drops the records, and the next Delta describes
 * the objects as new.
 */
#include "app/SceneSnapshot.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "host/Animator.h"
#include "host/CharConv.h"
#include "host/GameObject.h"
#include "host/Host.h"
#include "host/ParticleSystem.h"
#include "host/SoundSource.h"
#include "host/VideoPlayer.h"

namespace dulcora {
namespace {

// The engine's component types that the client draws or hears, and the
// declared fields it has no use for (they would only weigh on every delta).
struct ClientType {
  std::string_view type;
  std::string_view skipped;  // one field name, or empty
};
constexpr ClientType kClientTypes[] = {
    {"Camera", ""},
    {"Collider", ""},
    {"View", ""},
    {"Text", ""},
    {"Image", ""},
    {"Button", "onClick"},
    {"ScreenPlacement", ""},
    {"Animator", "states"},
    {"ParticleSystem", ""},
    {"SoundSource", ""},
    {"VideoPlayer", ""},
    {"MaterialView", ""},
    // A pointer aims at its target where the client draws it.
    {"TerminalPointer", ""},
};

// Null means the component is not sent. The name has to match a row exactly; base types are not
// considered.
const ClientType* ClientTypeOf(std::string_view type) {
  for (const ClientType& t : kClientTypes)
    if (t.type == type) return &t;
  return nullptr;
}

// Passes the fields on to another visitor, all but the one named. It holds a reference and a view,
// so both the inner visitor and the name must outlive it; ComponentsJson builds it inside the
// callback for that reason and takes the name from the static table.
class SkippingVisitor final : public FieldVisitor {
 public:
  SkippingVisitor(FieldVisitor& inner, std::string_view skipped)
      : inner_(inner), skipped_(skipped) {}
  void Visit(std::string_view name, FieldHandle& field) override {
    if (name != skipped_) inner_.Visit(name, field);
  }

 private:
  FieldVisitor& inner_;
  std::string_view skipped_;
};

// Fields are single precision; their widened doubles print as
// 0.10000000149011612. The shortest text of the float is what was meant.
double Short(double v) {
  char buf[32];
  // The cast back to float matters: printing the double itself would give all the digits of the
  // widened value.
  const auto end = ToChars(buf, buf + sizeof buf, static_cast<float>(v)).ptr;
  double out = v;
  FromChars(buf, end, out);
  return out;
}

// Works in place through nested arrays and object values. Integers, booleans and strings are left
// as they are.
void Shorten(Json& j) {
  if (j.is_number_float()) {
    j = Short(j.get<double>());
  } else if (j.is_array() || j.is_object()) {
    for (Json& e : j) Shorten(e);
  }
}

// Positions change every frame for everything that moves, and their last
// digits are most of what a page receives; a ten-thousandth of a unit is far
// below what the client can show.
float Place(float v) {
  // Scales, rounds and scales back in double: 1.23456 becomes 12345.6, then 12346, then 1.2346. A
  // value such as -0.00001 rounds to -0, and adding 0.0 turns that into plain 0.
  return static_cast<float>(std::round(static_cast<double>(v) * 1e4) / 1e4 + 0.0);  // no -0
}
std::array<float, 3> Placed(Vec3 v) {
  return {Place(v.x), Place(v.y), Place(v.z)};
}
// Rotation and scale keep their full float precision, so even a tiny change of them counts as one
// in Same.
std::array<float, 3> Plain(Vec3 v) {
  return {v.x, v.y, v.z};
}
// The same as sent: NaN is null, like any other NaN.
bool Same(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  // NaN does not equal itself, so without the second test a NaN coordinate would be sent as null
  // again each time the object's version moved.
  for (std::size_t i = 0; i < 3; ++i)
    if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
  return true;
}

// References in fields are written as paths of this object's scene.
const FieldIo& IoOf(const GameObject& object) {
  return object.scene();
}

// Run-time values that go beside the declared fields. Plays looks up the `plays` key written here,
// so the two must keep the same name. Null tells ComponentsJson to leave `state` out of the entry.
Json State(const Component& c) {
  if (const auto* a = dynamic_cast<const Animator*>(&c))
    return {{"state", a->currentState()},
            {"hidden", a->hidesObject()},
            {"parameters", a->Parameters()}};
  if (const auto* p = dynamic_cast<const ParticleSystem*>(&c))
    return {{"playing", p->isPlaying()}, {"plays", p->playCount()}};
  if (const auto* s = dynamic_cast<const SoundSource*>(&c))
    return {
        {"playing", s->isPlaying()}, {"lastPlayed", s->lastPlayed()}, {"plays", s->playCount()}};
  if (const auto* v = dynamic_cast<const VideoPlayer*>(&c)) return {{"playing", v->isPlaying()}};
  return nullptr;
}

// Returns 0 for a component without a play count, which lets Look store one number per component
// and keep the indexes of both lists in step.
int Plays(const Json& component) {
  const auto state = component.find("state");
  if (state == component.end() || !state->is_object()) return 0;
  const auto plays = state->find("plays");
  return plays == state->end() ? 0 : plays->get<int>();
}

// The client's components of an object, as the scene format writes them.
Json ComponentsJson(const GameObject& o) {
  Json components = Json::array();
  for (const auto& c : o.components()) {
    // Destroyed components can still be in the object's list, and clients must not be told of
    // them.
    if (c->destroyed()) continue;
    const ClientType* type = ClientTypeOf(c->TypeName());
    if (type == nullptr) continue;
    Component& component = *c;
    Json fields = FieldsToJson(
        [&](FieldVisitor& f) {
          SkippingVisitor skipping(f, type->skipped);
          component.Fields(skipping);
        },
        IoOf(o));
    // Done before the entry is dumped, because Delta compares the dumped text with the text sent
    // earlier.
    Shorten(fields);
    Json entry = {{"type", type->type}, {"enabled", c->enabled()}, {"fields", std::move(fields)}};
    if (Json state = State(component); !state.is_null()) entry["state"] = std::move(state);
    components.push_back(std::move(entry));
  }
  return components;
}

// The messages are written straight to text: a frame's delta is mostly a few
// dozen numbers, and a tree of JSON values per object was most of its cost.
void AppendJson(std::string& out, const Json& value) {
  // Without the replace handler, dump throws on a string that is not valid UTF-8; here the bad
  // bytes come out as U+FFFD. The -1 keeps the text on one line.
  out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}
void AppendJson(std::string& out, std::string_view s) {
  AppendJson(out, Json(s));
}
void Number(std::string& out, float v) {
  // JSON has no notation for NaN or infinity.
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[32];
  out.append(buf, ToChars(buf, buf + sizeof buf, v).ptr);
}
void Number(std::string& out, std::uint64_t v) {
  // The largest 64-bit value has 20 digits, so the buffer suffices and the error code needs no
  // check.
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}
void Numbers(std::string& out, const float* v, std::size_t n) {
  out += '[';
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += ',';
    Number(out, v[i]);
  }
  out += ']';
}
void Numbers(std::string& out, const std::array<float, 3>& v) {
  Numbers(out, v.data(), v.size());
}
void ScreenText(std::string& out, Vec2 s) {
  const float v[] = {s.x, s.y};
  Numbers(out, v, 2);
}
// `"key":`, after a comma unless it opens the object.
void Key(std::string& out, std::string_view key) {
  // Looks at the last character, so `out` must not be empty. The key goes in unescaped and must
  // hold no quote, backslash or control character.
  if (out.back() != '{') out += ',';
  out += '"';
  out += key;
  out += "\":";
}

}  // namespace

// An object the client does not know yet: everything of it.
void SceneSnapshot::ObjectText(std::string& out, std::uint64_t id, const Sent& o) {
  out += "{\"id\":";
  Number(out, id);
  out += ",\"parent\":";
  if (o.parent == 0)
    out += "null";
  else
    Number(out, o.parent);
  out += ",\"name\":";
  AppendJson(out, std::string_view(o.name));
  out += o.active ? ",\"active\":true" : ",\"active\":false";
  out += ",\"position\":";
  Numbers(out, o.position);
  out += ",\"rotation\":";
  Numbers(out, o.rotation);
  out += ",\"scale\":";
  Numbers(out, o.scale);
  out += ",\"components\":";
  // Already JSON text, made by Look, so it is copied as it stands.
  out += o.components;
  out += '}';
}

// Builds the record of an object with the same rounding as the transform-only path in Delta. If
// the two differed, an object going from one path to the other would seem to have moved.
SceneSnapshot::Sent SceneSnapshot::Look(const GameObject& o, Json& components) {
  Sent now;
  now.version = o.version();
  now.stateVersion = o.stateVersion();
  // 0 stands for a root, both in the record and in the comparisons, and is written as null.
  now.parent = o.parent() != nullptr ? o.parent()->id() : 0;
  now.name = o.name();
  now.active = o.activeSelf();
  now.position = Placed(o.localPosition());
  now.rotation = Plain(o.localEulerAngles());
  now.scale = Plain(o.localScale());
  components = ComponentsJson(o);
  now.components.clear();
  AppendJson(now.components, components);
  now.plays.reserve(components.size());
  // One entry per element of `components`, in the same order; Delta indexes both lists with the
  // same number.
  for (const Json& c : components) now.plays.push_back(Plays(c));
  return now;
}

std::string SceneSnapshot::Delta(Host& host) {
  Scene& scene = host.scene();
  std::string removed;
  for (std::uint64_t id : scene.TakeRemoved()) {
    // An id that was not in the records belonged to an object the clients never heard of, for
    // instance one created and removed between two calls.
    if (sent_.erase(id) == 0) continue;
    // The first item opens the list and `put` closes it below, so an empty string means there is
    // nothing to send.
    removed += removed.empty() ? '[' : ',';
    Number(removed, id);
  }

  std::string objects, triggers, sounds, particles;
  const auto open = [](std::string& list) { list += list.empty() ? '[' : ','; };
  scene.ForEachObject([&](GameObject& o) {
    if (o.destroyed()) return true;
    auto it = sent_.find(o.id());
    // The usual way out for an object at rest: nothing of it is read or formatted.
    if (it != sent_.end() && it->second.version == o.version()) return true;

    if (it != sent_.end() && it->second.stateVersion == o.stateVersion()) {
      // Only the transform moved: compare it, build nothing else.
      Sent& sent = it->second;
      const auto position = Placed(o.localPosition());
      const auto rotation = Plain(o.localEulerAngles());
      const auto scale = Plain(o.localScale());
      // Stored before the early return, so a move too small to send is not examined again next
      // frame. The old position stays: from 1.0000, a step to 1.00004 is silent, and 1.00008 then
      // goes out as 1.0001.
      sent.version = o.version();
      const bool moved = !Same(position, sent.position), turned = !Same(rotation, sent.rotation),
                 grown = !Same(scale, sent.scale);
      if (!moved && !turned && !grown) return true;  // back where it was, or too small a move
      open(objects);
      objects += "{\"id\":";
      Number(objects, o.id());
      if (moved) {
        objects += ",\"position\":";
        Numbers(objects, position);
        sent.position = position;
      }
      if (turned) {
        objects += ",\"rotation\":";
        Numbers(objects, rotation);
        sent.rotation = rotation;
      }
      if (grown) {
        objects += ",\"scale\":";
        Numbers(objects, scale);
        sent.scale = scale;
      }
      objects += '}';
      return true;
    }

    Json components;
    Sent now = Look(o, components);
    const bool created = it == sent_.end();
    // Sounds and particles that played since the last look: the count grows.
    for (std::size_t i = 0; i < components.size(); ++i) {
      const Json& c = components[i];
      const std::string& type = c["type"].get_ref<const std::string&>();
      if (type != "SoundSource" && type != "ParticleSystem") continue;
      // The play count last recorded at this index; going from 3 to 5 plays reports a count of 2.
      // A component with no earlier entry starts from 0, and so does an object created after the
      // first call.
      int before = 0;
      if (!created && it->second.plays.size() > i)
        before = it->second.plays[i];
      else if (created)
        before = started_ ? 0 : now.plays[i];  // the first scene's history is not news
      const int plays = now.plays[i];
      if (plays <= before) continue;
      std::string& list = type == "SoundSource" ? sounds : particles;
      open(list);
      list += "{\"id\":";
      Number(list, o.id());
      if (type == "SoundSource") {
        list += ",\"clip\":";
        // The source remembers just its last clip, so several plays within one frame become one
        // entry with that clip and their count.
        AppendJson(list, c["state"]["lastPlayed"]);
        list += ",\"volume\":";
        // Read from the fields as sent, so the table must not skip `volume` for a SoundSource:
        // indexing a const Json with an absent key is undefined.
        AppendJson(list, c["fields"]["volume"]);
      }
      list += ",\"count\":";
      Number(list, static_cast<std::uint64_t>(plays - before));
      list += '}';
    }
    // Reached for a new object or a moved stateVersion; the earlier returns leave an animator's
    // triggers where they are.
    for (const auto& c : o.components())
      if (auto* a = dynamic_cast<Animator*>(c.get()))
        for (const std::string& t : a->TakeClientTriggers()) {
          open(triggers);
          triggers += "{\"id\":";
          Number(triggers, o.id());
          triggers += ",\"trigger\":";
          AppendJson(triggers, std::string_view(t));
          triggers += '}';
        }

    if (created) {
      open(objects);
      ObjectText(objects, o.id(), now);
      // Moves `now` away, so it has to follow ObjectText, which reads it.
      sent_.emplace(o.id(), std::move(now));
      return true;
    }
    // Only what differs: most changes are a transform.
    Sent& was = it->second;
    std::string change = "{\"id\":";
    Number(change, o.id());
    // Length of the opening with the id alone. If the text has not grown past it, the versions
    // moved but no value differs, and no entry is written.
    const std::size_t bare = change.size();
    if (now.parent != was.parent) {
      change += ",\"parent\":";
      if (now.parent == 0)
        change += "null";
      else
        Number(change, now.parent);
    }
    if (now.name != was.name) {
      change += ",\"name\":";
      AppendJson(change, std::string_view(now.name));
    }
    if (now.active != was.active) change += now.active ? ",\"active\":true" : ",\"active\":false";
    if (!Same(now.position, was.position)) {
      change += ",\"position\":";
      Numbers(change, now.position);
    }
    if (!Same(now.rotation, was.rotation)) {
      change += ",\"rotation\":";
      Numbers(change, now.rotation);
    }
    if (!Same(now.scale, was.scale)) {
      change += ",\"scale\":";
      Numbers(change, now.scale);
    }
    // Components are compared and sent as one text: a single changed field sends the object's
    // whole list.
    if (now.components != was.components) {
      change += ",\"components\":";
      change += now.components;
    }
    if (change.size() > bare) {
      open(objects);
      objects += change;
      objects += '}';
    }
    // Kept even when no entry was written: the versions and play counts have to advance, or the
    // same plays would be counted again.
    was = std::move(now);
    return true;
  });

  std::string delta = "{\"type\":\"delta\",\"frame\":";
  Number(delta, host.frameCount());
  const std::size_t bare = delta.size();
  const auto put = [&delta](std::string_view key, std::string& list) {
    if (list.empty()) return;
    Key(delta, key);
    delta += list;
    delta += ']';
  };
  put("objects", objects);
  put("removed", removed);
  put("triggers", triggers);
  put("sounds", sounds);
  put("particles", particles);
  if (host.cursor() != cursor_) {
    cursor_ = host.cursor();
    Key(delta, "cursor");
    AppendJson(delta, std::string_view(cursor_));
  }
  if (host.keepScreenAwake() != keepAwake_) {
    keepAwake_ = host.keepScreenAwake();
    Key(delta, "keepAwake");
    delta += keepAwake_ ? "true" : "false";
  }
  if (!(host.screenSize() == screen_)) {
    screen_ = host.screenSize();
    Key(delta, "screen");
    ScreenText(delta, screen_);
  }
  // From here on, the plays of a newly created object are news. Set before the empty return, so a
  // first frame without content counts as well.
  started_ = true;
  if (delta.size() == bare) return {};
  delta += '}';
  return delta;
}

// Screen, cursor and keepAwake are read from the host, the objects from the records of the last
// Delta.
std::string SceneSnapshot::Full(const Host& host, const Json& extra) const {
  std::string out = "{\"type\":\"scene\",\"frame\":";
  Number(out, host.frameCount());
  out += ",\"screen\":";
  ScreenText(out, host.screenSize());
  out += ",\"cursor\":";
  AppendJson(out, std::string_view(host.cursor()));
  out += host.keepScreenAwake() ? ",\"keepAwake\":true" : ",\"keepAwake\":false";
  for (const auto& [key, value] : extra.items()) {
    Key(out, key);
    AppendJson(out, value);
  }
  out += ",\"objects\":[";
  const std::size_t bare = out.size();
  host.scene().ForEachObject([&](GameObject& o) {
    const auto it = sent_.find(o.id());
    // An object created since the last Delta is left out here; the next delta introduces it to all
    // clients alike.
    if (it == sent_.end()) return true;
    if (out.size() > bare) out += ',';
    ObjectText(out, o.id(), it->second);
    return true;
  });
  out += "]}";
  return out;
}

// Each member returns to its starting value. Clearing `started_` as well keeps the plays already
// counted in the new scene from being reported as sounds.
void SceneSnapshot::Reset() {
  sent_.clear();
  cursor_.clear();
  keepAwake_ = false;
  screen_ = {};
  started_ = false;
}

}  // namespace dulcora
