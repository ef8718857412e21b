#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "host/Field.h"
#include "host/Math.h"

namespace dulcora {

class GameObject;
class Host;

// What the browser clients know of the scene, and the JSON that tells them.
// Every client gets the same deltas; a newly connected one gets Full() and
// then the deltas that follow. Only what the client draws is sent: the tree,
// local transforms, active flags and the engine's view components (their
// declared fields plus run-time state); game components stay on the server.
class SceneSnapshot {
 public:
  // What changed since the last call (objects whose version moved, objects
  // created, ids removed, animator triggers, sounds and particles that
  // played, the cursor and the screen), or null when nothing did. Runs once
  // a frame: it takes the host's one-shot records (removed ids, triggers).
  Json Delta(Host& host);
  // The whole scene as of the last Delta, for a client that just connected.
  Json Full(const Host& host) const;
  // A new application run: the clients will get a new scene.
  void Reset();

  // One object as the client sees it (without events).
  static Json ObjectJson(const GameObject& object);

 private:
  struct Sent {
    std::uint64_t version = 0;
    Json object;
    // The world placement sent: it moves with the parents too, whose
    // changes do not touch this object's version.
    Vec3 worldPosition{};
    Vec3 worldScale{};
  };
  std::unordered_map<std::uint64_t, Sent> sent_;
  std::string cursor_;
  bool keepAwake_ = false;
  Vec2 screen_{};
  bool started_ = false;
};

}  // namespace dulcora
