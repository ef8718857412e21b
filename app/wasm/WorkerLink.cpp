/*
 * Queues the page's connection and its parsed commands until TakeEvents hands them over, while
 * outgoing text is posted at once. A message that fails to parse never enters the queue.
 */
#include "app/wasm/WorkerLink.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <utility>
#include <variant>

namespace dulcora {
namespace {

EM_JS(void, dulcora_post_to_page, (const char* text), { postMessage({type: "game", text: UTF8ToString(text)}); });

}  // namespace

void WorkerLink::Connect() {
  events_.push_back({ServerEvent::Kind::Connected, kPage, {}});
}

void WorkerLink::Receive(std::string_view text) {
  auto parsed = ClientMessage::Parse(text);
  if (auto* why = std::get_if<std::string>(&parsed)) {
    // The replace handler swaps invalid UTF-8 in the reason for a substitute character, where the
    // default one would throw.
    const nlohmann::json refusal = {{"type", "refused"}, {"reason", *why}};
    Send(kPage, refusal.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return;
  }
  events_.push_back({ServerEvent::Kind::Message, kPage, std::get<ClientCommand>(std::move(parsed))});
}

void WorkerLink::SendScene(std::uint64_t client, std::string text) { Send(client, std::move(text)); }

void WorkerLink::Send(std::uint64_t, std::string text) { dulcora_post_to_page(text.c_str()); }

void WorkerLink::Broadcast(std::string text) { Send(kPage, std::move(text)); }

// Leaves the queue empty, so no event is handed out twice.
std::vector<ServerEvent> WorkerLink::TakeEvents() { return std::exchange(events_, {}); }

}  // namespace dulcora
