#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/ClientMessage.h"

namespace dulcora {

// What reaches the game from its pages, in arrival order.
struct ServerEvent {
  // Upload: a page sent a save file to play on (over HTTP, not its socket).
  enum class Kind { Connected, Message, Disconnected, Upload };
  Kind kind = Kind::Message;
  std::uint64_t client = 0;
  ClientCommand command;
  // An upload's bytes, and the game's answer to it (whether it is taken,
  // else why not, for the player), callable from any thread, once.
  std::string bytes;
  std::function<void(bool taken, std::string reason)> reply;
};

// The pages that watch the game, as the play loop sees them: the game's
// server with its WebSockets natively, the worker's one page in a browser.
class ClientLink {
 public:
  virtual ~ClientLink() = default;
  // A scene message makes the client a receiver of broadcasts from then on.
  virtual void SendScene(std::uint64_t client, std::string text) = 0;
  virtual void Send(std::uint64_t client, std::string text) = 0;
  virtual void Broadcast(std::string text) = 0;
  virtual std::vector<ServerEvent> TakeEvents() = 0;
};

}  // namespace dulcora
