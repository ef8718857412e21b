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
};

const ClientType* ClientTypeOf(std::string_view type) {
  for (const ClientType& t : kClientTypes)
    if (t.type == type) return &t;
  return nullptr;
}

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
  const auto end = ToChars(buf, buf + sizeof buf, static_cast<float>(v)).ptr;
  double out = v;
  FromChars(buf, end, out);
  return out;
}

void Shorten(Json& j) {
  if (j.is_number_float()) {
    j = Short(j.get<double>());
  } else if (j.is_array() || j.is_object()) {
    for (Json& e : j) Shorten(e);
  }
}

Json Vec(Vec3 v) {
  return Json::array({Short(v.x), Short(v.y), Short(v.z)});
}

// Positions change every frame for everything that moves, and their last
// digits are most of what a page receives; a ten-thousandth of a unit is far
// below what the client can show.
double Place(float v) {
  return Short(std::round(static_cast<double>(v) * 1e4) / 1e4 + 0.0);  // no -0
}
Json Position(Vec3 v) {
  return Json::array({Place(v.x), Place(v.y), Place(v.z)});
}

// References in fields are written as paths of this object's scene.
const FieldIo& IoOf(const GameObject& object) {
  return object.scene();
}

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

int Plays(const Json& component) {
  const auto state = component.find("state");
  if (state == component.end() || !state->is_object()) return 0;
  const auto plays = state->find("plays");
  return plays == state->end() ? 0 : plays->get<int>();
}

Json ScreenJson(Vec2 s) {
  return Json::array({Short(s.x), Short(s.y)});
}

}  // namespace

Json SceneSnapshot::ObjectJson(const GameObject& o) {
  Json components = Json::array();
  for (const auto& c : o.components()) {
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
    Shorten(fields);
    Json entry = {{"type", type->type}, {"enabled", c->enabled()}, {"fields", std::move(fields)}};
    if (Json state = State(component); !state.is_null()) entry["state"] = std::move(state);
    components.push_back(std::move(entry));
  }
  return {{"id", o.id()},
          {"parent", o.parent() != nullptr ? Json(o.parent()->id()) : Json()},
          {"name", o.name()},
          {"active", o.activeSelf()},
          {"position", Position(o.localPosition())},
          {"rotation", Vec(o.localEulerAngles())},
          {"scale", Vec(o.localScale())},
          {"world", {{"position", Position(o.position())}, {"scale", Vec(o.lossyScale())}}},
          {"components", std::move(components)}};
}

Json SceneSnapshot::Delta(Host& host) {
  Scene& scene = host.scene();
  Json removed = Json::array();
  for (std::uint64_t id : scene.TakeRemoved())
    if (sent_.erase(id) != 0) removed.push_back(id);

  Json objects = Json::array();
  Json triggers = Json::array();
  Json sounds = Json::array();
  Json particles = Json::array();
  scene.ForEachObject([&](GameObject& o) {
    if (o.destroyed()) return true;
    auto it = sent_.find(o.id());
    const Vec3 worldPosition = o.position(), worldScale = o.lossyScale();
    if (it != sent_.end() && it->second.version == o.version()) {
      // Unchanged itself; a parent may have moved it all the same.
      Sent& sent = it->second;
      if (sent.worldPosition == worldPosition && sent.worldScale == worldScale) return true;
      sent.worldPosition = worldPosition;
      sent.worldScale = worldScale;
      Json world = {{"position", Position(worldPosition)}, {"scale", Vec(worldScale)}};
      if (sent.object["world"] == world) return true;  // too small a move to tell
      sent.object["world"] = world;
      objects.push_back({{"id", o.id()}, {"world", std::move(world)}});
      return true;
    }
    Json now = ObjectJson(o);
    const bool created = it == sent_.end();
    // Sounds and particles that played since the last look: the count grows.
    const Json& components = now["components"];
    for (std::size_t i = 0; i < components.size(); ++i) {
      const Json& c = components[i];
      const std::string& type = c["type"].get_ref<const std::string&>();
      if (type != "SoundSource" && type != "ParticleSystem") continue;
      int before = 0;
      if (!created && it->second.object["components"].size() > i)
        before = Plays(it->second.object["components"][i]);
      else if (created)
        before = started_ ? 0 : Plays(c);  // the first scene's history is not news
      const int plays = Plays(c);
      if (plays <= before) continue;
      if (type == "SoundSource") {
        sounds.push_back({{"id", o.id()},
                          {"clip", c["state"]["lastPlayed"]},
                          {"volume", c["fields"]["volume"]},
                          {"count", plays - before}});
      } else {
        particles.push_back({{"id", o.id()}, {"count", plays - before}});
      }
    }
    for (const auto& c : o.components())
      if (auto* a = dynamic_cast<Animator*>(c.get()))
        for (std::string& t : a->TakeClientTriggers())
          triggers.push_back({{"id", o.id()}, {"trigger", std::move(t)}});

    if (created) {
      objects.push_back(now);
      sent_[o.id()] = {o.version(), std::move(now), worldPosition, worldScale};
      return true;
    }
    // Only what differs: most changes are a transform.
    Json change = {{"id", o.id()}};
    for (auto& [key, value] : now.items())
      if (key != "id" && it->second.object[key] != value) change[key] = value;
    if (change.size() > 1) objects.push_back(std::move(change));
    it->second = {o.version(), std::move(now), worldPosition, worldScale};
    return true;
  });

  Json delta = {{"type", "delta"}, {"frame", host.frameCount()}};
  const auto put = [&delta](const char* key, Json value) { delta[key] = std::move(value); };
  if (!objects.empty()) put("objects", std::move(objects));
  if (!removed.empty()) put("removed", std::move(removed));
  if (!triggers.empty()) put("triggers", std::move(triggers));
  if (!sounds.empty()) put("sounds", std::move(sounds));
  if (!particles.empty()) put("particles", std::move(particles));
  if (host.cursor() != cursor_) {
    cursor_ = host.cursor();
    put("cursor", cursor_);
  }
  if (host.keepScreenAwake() != keepAwake_) {
    keepAwake_ = host.keepScreenAwake();
    put("keepAwake", keepAwake_);
  }
  if (!(host.screenSize() == screen_)) {
    screen_ = host.screenSize();
    put("screen", ScreenJson(screen_));
  }
  const bool any = delta.size() > 2;
  started_ = true;
  return any ? delta : Json();
}

Json SceneSnapshot::Full(const Host& host) const {
  Json objects = Json::array();
  host.scene().ForEachObject([&](GameObject& o) {
    const auto it = sent_.find(o.id());
    if (it != sent_.end()) objects.push_back(it->second.object);
    return true;
  });
  return {{"type", "scene"},
          {"frame", host.frameCount()},
          {"screen", ScreenJson(host.screenSize())},
          {"cursor", host.cursor()},
          {"keepAwake", host.keepScreenAwake()},
          {"objects", std::move(objects)}};
}

void SceneSnapshot::Reset() {
  sent_.clear();
  cursor_.clear();
  keepAwake_ = false;
  screen_ = {};
  started_ = false;
}

}  // namespace dulcora
