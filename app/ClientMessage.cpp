/*
 * Turns the text of one client message into a ClientCommand, or into the reason it is refused.
 * Parse reads the JSON and hands it to Interpret, which picks the command by "type" and uses the
 * small readers above it for numbers, ids, phases and touches. Whichever of them meets a bad field
 * throws a Refusal, and Parse alone catches it, so no half-filled command gets out.
 * ClientConnection delivers the command to the game or sends the reason back to the page.
 */
#include "app/ClientMessage.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace dulcora {
namespace {

using Json = nlohmann::json;
using Kind = ClientCommand::Kind;

// Thrown by the readers and caught by type in Parse. It is not a std::exception, so library
// exceptions are not mistaken for a refusal. The text goes to the client as it is.
struct Refusal {
  std::string why;
};

// Touch coordinates are screen pixels; anything beyond this is no screen.
constexpr double kMaxCoordinate = 1e6;

// The limit counts on both sides and is itself allowed: with 1e6, both -1e6 and 1e6 pass. Callers
// narrow the result to float, which is only defined for values within float's range, so the check
// has to come first.
double Number(const Json& object, const char* key, double limit) {
  const auto it = object.find(key);
  if (it == object.end()) throw Refusal{std::string("missing \"") + key + "\""};
  if (!it->is_number()) throw Refusal{std::string("\"") + key + "\" must be a number"};
  const double v = it->get<double>();
  if (!std::isfinite(v) || std::abs(v) > limit)
    throw Refusal{std::string("\"") + key + "\" is out of range"};
  return v;
}

// 7 passes, while -1, 7.0 and "7" are refused. The value is read as an integer and not through a
// double, which would lose digits above 2 to the 53rd.
std::uint64_t Id(const Json& object) {
  const auto it = object.find("id");
  if (it == object.end()) throw Refusal{"missing \"id\""};
  if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<std::int64_t>() >= 0))
    throw Refusal{"\"id\" must be a non-negative integer"};
  return it->get<std::uint64_t>();
}

// Names match exactly, so "Began" is refused. A value that is not a string ends at the same
// refusal as an unknown name.
TouchPhase Phase(const Json& value) {
  static const std::pair<std::string_view, TouchPhase> phases[] = {
      {"began", TouchPhase::Began},
      {"moved", TouchPhase::Moved},
      {"stationary", TouchPhase::Stationary},
      {"ended", TouchPhase::Ended},
      {"canceled", TouchPhase::Canceled}};
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    for (const auto& [name, phase] : phases)
      if (name == s) return phase;
  }
  throw Refusal{"\"phase\" must be began, moved, stationary, ended or canceled"};
}

// The message's own phase is required even when every touch brings one. One bad touch refuses the
// whole message, so the game does not get part of a gesture.
ClientCommand Touches(const Json& message) {
  ClientCommand c{Kind::Touch};
  const auto phase = message.find("phase");
  if (phase == message.end()) throw Refusal{"missing \"phase\""};
  const TouchPhase common = Phase(*phase);
  const auto list = message.find("touches");
  if (list == message.end() || !list->is_array()) throw Refusal{"\"touches\" must be an array"};
  if (list->empty() || list->size() > ClientMessage::kMaxTouches)
    throw Refusal{"\"touches\" must hold 1 to " + std::to_string(ClientMessage::kMaxTouches) +
                  " touches"};
  for (const Json& t : *list) {
    if (!t.is_object()) throw Refusal{"each touch must be an object"};
    Touch touch;
    // A touch's own phase goes before the common one: in a "moved" message a touch marked "ended"
    // ends while the others move.
    touch.phase = t.contains("phase") ? Phase(t["phase"]) : common;
    touch.position = {static_cast<float>(Number(t, "x", kMaxCoordinate)),
                      static_cast<float>(Number(t, "y", kMaxCoordinate))};
    touch.deltaPosition = {static_cast<float>(Number(t, "dx", kMaxCoordinate)),
                           static_cast<float>(Number(t, "dy", kMaxCoordinate))};
    c.touches.push_back(touch);
  }
  return c;
}

// Fields a type does not use are ignored. Each branch returns or throws, so reaching the end means
// the type is unknown.
ClientCommand Interpret(const Json& message) {
  if (!message.is_object()) throw Refusal{"a message must be a JSON object"};
  const auto type = message.find("type");
  if (type == message.end() || !type->is_string()) throw Refusal{"missing \"type\""};
  const std::string& name = type->get_ref<const std::string&>();
  if (name == "tap") return {Kind::Tap, Id(message)};
  if (name == "press") return {Kind::Press, Id(message)};
  if (name == "touch") return Touches(message);
  if (name == "viewport") {
    ClientCommand c{Kind::Viewport};
    c.size = {static_cast<float>(Number(message, "w", ClientMessage::kMaxViewport)),
              static_cast<float>(Number(message, "h", ClientMessage::kMaxViewport))};
    // Number lets negative values through down to minus the limit; this turns them away, along
    // with 0 and fractions below 1.
    if (c.size.x < 1 || c.size.y < 1) throw Refusal{"the viewport must be at least 1x1"};
    return c;
  }
  if (name == "pause") return {Kind::Pause};
  if (name == "resume") return {Kind::Resume};
  if (name == "quit") return {Kind::Quit};
  if (name == "purchase") {
    const auto action = message.find("action");
    // Comparing the JSON value directly needs no type check: a number or null is just not equal
    // and falls through to the refusal.
    if (action != message.end() && *action == "confirm") return {Kind::PurchaseConfirm};
    if (action != message.end() && *action == "cancel") return {Kind::PurchaseCancel};
    throw Refusal{"\"action\" must be confirm or cancel"};
  }
  if (name == "ad-closed") {
    ClientCommand c{Kind::AdClosed};
    const auto rewarded = message.find("rewarded");
    // There is no default and no conversion: 1 or "true" is refused, so a reward is not read out
    // of a malformed message.
    if (rewarded == message.end() || !rewarded->is_boolean())
      throw Refusal{"\"rewarded\" must be true or false"};
    c.rewarded = rewarded->get<bool>();
    return c;
  }
  if (name == "language") {
    // Which languages there are is the game's to say; here only the shape.
    ClientCommand c{Kind::Language};
    const auto value = message.find("value");
    if (value == message.end() || !value->is_string())
      throw Refusal{"\"value\" must be a language name"};
    c.language = value->get<std::string>();
    return c;
  }
  if (name == "settings") {
    ClientCommand c{Kind::Settings};
    const auto values = message.find("values");
    if (values == message.end() || !values->is_object())
      throw Refusal{"\"values\" must be an object of settings"};
    // Only the container is checked here; the names and values inside go on as they came.
    c.settings = *values;
    return c;
  }
  if (name == "restore") {
    // Which backups there are is the recovery's to say; here only the shape.
    ClientCommand c{Kind::Restore};
    const auto backup = message.find("backup");
    if (backup == message.end() || !backup->is_string())
      throw Refusal{"\"backup\" must be a backup's name"};
    c.backup = backup->get<std::string>();
    return c;
  }
  if (name == "export") return {Kind::Export};
  throw Refusal{"unknown message type \"" + name + "\""};
}

}  // namespace

std::variant<ClientCommand, std::string> ClientMessage::Parse(std::string_view text) {
  // Nesting is bounded by the message size limit, so parsing cannot run deep.
  Json message = Json::parse(text, nullptr, false);
  // With exceptions switched off in the call above, the parser marks bad input, including text
  // after the end of the object, as a discarded value.
  if (message.is_discarded()) return std::string("malformed JSON");
  try {
    return Interpret(message);
  } catch (const Refusal& r) {
    return r.why;
  }
}

// Gives the "type" a client sends for the kind, so confirming and cancelling a purchase share one
// name. The views point at literals and stay valid. A new Kind needs a case here, or it comes out
// as "?".
std::string_view ClientMessage::Name(ClientCommand::Kind kind) {
  switch (kind) {
    case Kind::Tap:
      return "tap";
    case Kind::Press:
      return "press";
    case Kind::Touch:
      return "touch";
    case Kind::Viewport:
      return "viewport";
    case Kind::Pause:
      return "pause";
    case Kind::Resume:
      return "resume";
    case Kind::Quit:
      return "quit";
    case Kind::PurchaseConfirm:
    case Kind::PurchaseCancel:
      return "purchase";
    case Kind::AdClosed:
      return "ad-closed";
    case Kind::Language:
      return "language";
    case Kind::Settings:
      return "settings";
    case Kind::Restore:
      return "restore";
    case Kind::Export:
      return "export";
  }
  return "?";
}

}  // namespace dulcora
