#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/Field.h"
#include "host/Math.h"

namespace dulcora {

class GameObject;
class Host;

// What the browser clients know of the scene, and the JSON text that tells
// them. Every client gets the same deltas; a newly connected one gets Full()
// and then the deltas that follow. Only what the client draws is sent: the
// tree, local transforms, active flags and the engine's view components
// (their declared fields plus run-time state); game components stay on the
// server. The client works out world placements from the tree itself.
class SceneSnapshot {
 public:
  // What changed since the last call (objects whose version moved, objects
  // created, ids removed, animator triggers, sounds and particles that
  // played, the cursor and the screen) as a `delta` message, or empty when
  // nothing did. Runs once a frame: it takes the host's one-shot records
  // (removed ids, triggers).
  std::string Delta(Host& host);
  // The whole scene as of the last Delta, for a client that just connected:
  // the `scene` message, with the members of `extra` (an object) added.
  std::string Full(const Host& host, const Json& extra = Json::object()) const;
  // A new application run: the clients will get a new scene.
  void Reset();

 private:
  // An object as last sent: plain values to compare the next frame's with,
  // and its components as the text they were sent as.
  struct Sent {
    std::uint64_t version = 0;
    std::uint64_t stateVersion = 0;
    std::uint64_t parent = 0;  // 0: a root
    std::string name;
    bool active = true;
    std::array<float, 3> position{};  // as sent: to a ten-thousandth
    std::array<float, 3> rotation{};
    std::array<float, 3> scale{};
    std::string components;
    // Per component sent: the plays of a sound or particle system.
    std::vector<int> plays;
  };
  // The object as it is now, and its components' JSON (read for sounds).
  static Sent Look(const GameObject& o, Json& components);
  static void ObjectText(std::string& out, std::uint64_t id, const Sent& o);

  std::unordered_map<std::uint64_t, Sent> sent_;
  std::string cursor_;
  bool keepAwake_ = false;
  Vec2 screen_{};
  bool started_ = false;
};

}  // namespace dulcora
