#pragma once
#include <optional>

#include <nlohmann/json.hpp>

namespace dulcora {

class Culture;
class Scene;

// "While you were away": what the game offers for the time it was closed,
// told in full for the page. How long the player was away, whether the
// three-hour cap was reached, what each checkout earned, the doubled amount
// an ad would pay, the offline window and the controls that forfeit it. The
// rules are the game's; this only reads what its scene start worked out.
class AwayReport {
 public:
  // Right after a scene start: the report, or nothing when nothing is due.
  static std::optional<nlohmann::json> Make(Scene& scene, const Culture& culture);
};

}  // namespace dulcora
