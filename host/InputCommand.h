#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/Math.h"

namespace dulcora {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{};
  Vec2 deltaPosition{};  // pixels moved since the last frame
};

// Player input as plain data, so that it can be queued, recorded and played
// again: the host applies it in the input phase of the next frame.
struct InputCommand {
  enum class Kind { Tap, Press, Touch };
  Kind kind = Kind::Tap;
  std::uint64_t object = 0;    // Tap, Press: the object's id
  std::vector<Touch> touches;  // Touch: the touches the frame sees
  std::uint64_t sender = 0;    // who sent it, told of a refusal
};

// An input the host did not carry out, and why.
struct InputRefusal {
  InputCommand command;
  std::string reason;
};

}  // namespace dulcora
