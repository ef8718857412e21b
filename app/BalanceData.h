#pragma once
#include <string>
#include <vector>

#include "host/Field.h"
#include "app/GameSession.h"

namespace dulcora {

class GameBalance;

// The designer's values of the game (scene/balance.json): the values the scene
// generator writes into the scene, and the game's own tables in its "game"
// block. A simulation overrides them for one run with balance.NAME=VALUE, where
// NAME is a key, a key and a list index (factoryPrice.1) or a key of the game
// block (game.shopEarningGrowth, game.truckBaseCost.0).
class BalanceData {
 public:
  // False with the reason when the file does not read or is not a balance.
  bool Load(const std::string& path, std::string& error);
  // One override, NAME=VALUE with VALUE a JSON value (a number, or a list for a
  // whole list); a name that is not in the file, or a value of another shape,
  // is refused and changes nothing.
  bool Set(const std::string& assignment, std::string& error);
  const Json& values() const { return values_; }
  // Writes the scene's values into the game scene's JSON. False with the
  // reason when the scene has not the objects or fields the balance sets.
  bool ApplyToScene(Json& scene, std::string& error) const;
  // The game's own tables, as the game block gives them.
  void ApplyToGame(GameBalance& balance) const;
  // Scene values that differ from what the balance would write, as
  // "NAME: scene X, balance Y" (empty: the scene was made from this balance).
  std::vector<std::string> CompareScene(const Json& scene) const;
  // A session on the scene at options.scenePath as this balance makes it,
  // with the game tables set in every application run.
  bool Prepare(SessionOptions& options, std::string& error) const;

 private:
  bool Visit(Json& scene, bool write, std::vector<std::string>* differences,
             std::string& error) const;
  Json values_;
};

}  // namespace dulcora
