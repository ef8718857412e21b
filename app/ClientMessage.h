#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/Host.h"

namespace dulcora {

// One message from the browser client, checked and typed. The client is
// outside input: ids are checked against the scene later, by the host.
struct ClientCommand {
  enum class Kind {
    Tap,              // {"type":"tap","id":N}
    Press,            // {"type":"press","id":N}
    Touch,            // {"type":"touch","phase":P,"touches":[{"x","y","dx","dy"}]}
    Viewport,         // {"type":"viewport","w":W,"h":H}
    Pause,            // {"type":"pause"}
    Resume,           // {"type":"resume"}
    Quit,             // {"type":"quit"}
    PurchaseConfirm,  // {"type":"purchase","action":"confirm"}
    PurchaseCancel,   // {"type":"purchase","action":"cancel"}
    AdClosed,         // {"type":"ad-closed","rewarded":B}
    Language,         // {"type":"language","value":"ru"}
    Settings,         // {"type":"settings","values":{...}}
    Restore,          // {"type":"restore","backup":"NAME"}: while the save does not open
    Export,           // {"type":"export"}: the save, sent back to download
  };
  Kind kind = Kind::Pause;
  std::uint64_t id = 0;
  std::vector<Touch> touches;
  Vec2 size{};
  bool rewarded = false;
  std::string language;
  std::string backup;
  nlohmann::json settings;  // the values to change; their names and ranges are checked later
};

class ClientMessage {
 public:
  static constexpr std::size_t kMaxTouches = 10;
  // The most a viewport side may measure, in reference pixels.
  static constexpr float kMaxViewport = 20000.0f;

  // The command, or why the text is not one.
  static std::variant<ClientCommand, std::string> Parse(std::string_view text);
  static std::string_view Name(ClientCommand::Kind kind);
};

}  // namespace dulcora
