#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/ClientMessage.h"

namespace dulcora {

// What reaches the game from its pages, in arrival order.
struct ServerEvent {
  enum class Kind { Connected, Message, Disconnected };
  Kind kind = Kind::Message;
  std::uint64_t client = 0;
  ClientCommand command;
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
