#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/ClientLink.h"

namespace dulcora {

// The one page of the game running in a browser's Web Worker: the page's
// messages come in through Receive (from the worker's message handler), and
// what the game sends goes out through postMessage, the same texts the
// WebSocket carries natively.
class WorkerLink final : public ClientLink {
 public:
  static constexpr std::uint64_t kPage = 1;

  void Connect();
  // One message of the page; a malformed one is refused at once, as the
  // server refuses it.
  void Receive(std::string_view text);

  void SendScene(std::uint64_t client, std::string text) override;
  void Send(std::uint64_t client, std::string text) override;
  void Broadcast(std::string text) override;
  std::vector<ServerEvent> TakeEvents() override;

 private:
  std::vector<ServerEvent> events_;
};

}  // namespace dulcora
