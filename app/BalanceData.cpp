/*
 * Reads a JSON object of balance values, lets single values be overridden, and carries them to the
 * JSON of a game scene and to the GameBalance tables of an application run. kPlaces says where a
 * top-level key lands in the scene, and Visit walks that table both to write values and to compare
 * them, so the two follow the same rules. The "game" block bypasses the scene and goes to
 * GameBalance. Load has to succeed first, since later steps read keys it has checked; overrides
 * come next, and Prepare last, because it copies the values as they stand.
 */
#include "app/BalanceData.h"

#include <fstream>
#include <sstream>

#include "core/GameBalance.h"

namespace dulcora {
namespace {

// How a balance value reaches the scene.
enum class Spread {
  Whole,    // the value as it stands, into the one field
  PerItem,  // item i into the object whose path has {} replaced by i
  Details,  // item i into the field's record i, key "price"
};

// The key is looked up at the top level of the balance; the path names the scene object level by
// level, and type and field pick the component and the value inside it.
struct Place {
  const char* key;
  const char* path;
  const char* type;
  const char* field;
  Spread spread;
};

// Load refuses a balance that lacks one of these keys, so a new row makes its key mandatory. The
// order here is also the order of CompareScene's differences and decides which missing field is
// reported first.
constexpr Place kPlaces[] = {
    {"factoryCoefQty", "/Factory/Line{}/Machine", "ItemsCreator", "factoryCoefQty", Spread::PerItem},
    {"createTimer", "/Factory/Line{}/Machine", "ItemsCreator", "_createTimer", Spread::PerItem},
    {"cakeSpeed", "/Factory/Line{}/Machine", "ItemsCreator", "_cakeSpeed", Spread::PerItem},
    {"factoryPrice", "/Factory", "FactoryManager", "_factoryPrice", Spread::Whole},
    {"levelToOpen", "/Factory", "FactoryManager", "levelToOpen", Spread::Whole},
    {"mainStorageFirstPrice", "/Logistics/MainStorage", "MainStorage", "_costUpgrade", Spread::Whole},
    {"saleSeconds", "/Shop/Line{}", "ShopLine", "_managerTimer", Spread::PerItem},
    {"costBuyLine", "/Shop", "OpenShopLine", "costBuyLine", Spread::Whole},
    {"costSellerManager", "/Shop/Line{}", "ShopLine", "coastSellerManager", Spread::PerItem},
    {"expandPrice", "/Shop", "ExpandShop", "shopDetails", Spread::Details},
    {"factoryManagerPrice", "/Upgrades/HireFactory", "HireFactoryManager",
     "priceFactoryHireManager", Spread::Whole},
    {"milestoneCosts", "/Factory/Line{}/Milestones", "UpgradeItems", "_costUpgrade", Spread::PerItem},
    {"shopMilestoneCosts", "/Shop/Milestones", "UpgradeShopLine", "_costUpgrade", Spread::Whole},
    {"levelRewards", "/Ui/Hud", "GameUI", "allLevelRewardsMoney", Spread::Whole},
    {"dailyRewards", "/Progression/Daily", "DailyBonus", "_rewardQuantity", Spread::Whole},
};

// Follows the path one name at a time: /Factory/Line2/Machine looks for Factory among the scene's
// objects, Line2 among its children, then Machine among those. Of siblings with the same name the
// first wins; a step without a match gives null.
Json* FindObject(Json& scene, const std::string& path) {
  Json* list = &scene["objects"];
  Json* found = nullptr;
  std::stringstream parts(path.substr(1));
  std::string name;
  while (std::getline(parts, name, '/')) {
    found = nullptr;
    if (!list->is_array()) return nullptr;
    for (Json& o : *list)
      if (o.value("name", "") == name) {
        found = &o;
        break;
      }
    if (found == nullptr) return nullptr;
    // A leaf gets an empty list here, so a path that goes on finds nothing in it and ends in null.
    // This adds to the JSON even when the caller only wants to look.
    if (!found->contains("children")) (*found)["children"] = Json::array();
    list = &(*found)["children"];
  }
  return found;
}

// A component of the right type without the field is passed over, and a later one may still match.
// A missing field gives null and is not created, so callers can report it. The pointer leads into
// the scene's own JSON, so writing through it changes the scene.
Json* FindField(Json& scene, const std::string& path, const std::string& type,
                const std::string& field) {
  Json* o = FindObject(scene, path);
  if (o == nullptr || !o->contains("components")) return nullptr;
  for (Json& c : (*o)["components"])
    if (c.value("type", "") == type && c.contains("fields") && c["fields"].contains(field))
      return &c["fields"][field];
  return nullptr;
}

std::string WithIndex(const char* pattern, std::size_t i) {
  std::string s = pattern;
  if (auto at = s.find("{}"); at != std::string::npos) s.replace(at, 2, std::to_string(i));
  return s;
}

// Integers and fractions fit each other, and lists must agree in length at every depth. Anything
// else is refused even when both sides are of one kind, so Set cannot replace a string or a whole
// object such as the game block.
bool SameShape(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) return true;
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!SameShape(a[i], b[i])) return false;
    return true;
  }
  return false;
}

// Comparing as doubles makes 5 and 5.0 equal, so a different way of writing a number is not
// reported as a difference.
bool SameValue(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
  return a == b;
}

// A game-block list or number as doubles, row by row.
double At(const Json& v, std::size_t i) { return v.is_array() ? v.at(i).get<double>() : v.get<double>(); }

}  // namespace

bool BalanceData::Load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open the balance " + path;
    return false;
  }
  try {
    // The parser throws on malformed text, before the assignment, so values_ then keeps what it
    // held.
    values_ = Json::parse(in);
  } catch (const std::exception& e) {
    error = "the balance " + path + " is not JSON: " + e.what();
    return false;
  }
  if (!values_.is_object() || !values_.contains("game") || !values_["game"].is_object()) {
    error = "the balance " + path + " has no game block";
    return false;
  }
  // Visit reads these keys with at(), which throws on a missing one; checking here turns that into
  // a readable reason.
  for (const Place& p : kPlaces)
    if (!values_.contains(p.key)) {
      error = "the balance " + path + " has no " + p.key;
      return false;
    }
  return true;
}

// For factoryPrice.1=500 the slot moves from the root to the factoryPrice list, then to its item
// 1, and 500 replaces the number there. The write is the last step, so a refusal at an earlier one
// leaves values_ as it was.
bool BalanceData::Set(const std::string& assignment, std::string& error) {
  const auto eq = assignment.find('=');
  if (eq == std::string::npos || eq == 0) {
    error = "expected NAME=VALUE, got " + assignment;
    return false;
  }
  const std::string name = assignment.substr(0, eq);
  Json value;
  try {
    value = Json::parse(assignment.substr(eq + 1));
  } catch (const std::exception&) {
    error = "balance " + name + ": not a number or a JSON list: " + assignment.substr(eq + 1);
    return false;
  }
  Json* slot = &values_;
  std::stringstream parts(name);
  std::string part;
  while (std::getline(parts, part, '.')) {
    // Keys of an object are tried before list indexes. A part named "comment" is never followed as
    // a key, so notes in the balance cannot be overridden.
    if (slot->is_object() && slot->contains(part) && part != "comment") {
      slot = &(*slot)[part];
      continue;
    }
    std::size_t index = 0;
    // stoul alone would read "1x" as 1 and accept a minus sign, so the part must be digits
    // throughout.
    bool numeric = !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
    if (numeric) index = std::stoul(part);
    if (!numeric || !slot->is_array() || index >= slot->size()) {
      error = "the balance has no " + name;
      return false;
    }
    slot = &(*slot)[index];
  }
  if (!SameShape(*slot, value)) {
    error = "balance " + name + " is " + slot->dump() + "; " + value.dump() + " does not fit it";
    return false;
  }
  *slot = value;
  return true;
}

// With write set, each field is replaced; otherwise the fields that differ are added to
// differences. The walk stops at the first field the scene lacks, and when writing, the rows
// before it have already been changed by then.
bool BalanceData::Visit(Json& scene, bool write, std::vector<std::string>* differences,
                        std::string& error) const {
  auto check = [&](Json& field, const Json& want, const std::string& name) {
    if (write) field = want;
    else if (!SameValue(field, want) && differences != nullptr)
      differences->push_back(name + ": scene " + field.dump() + ", balance " + want.dump());
  };
  for (const Place& p : kPlaces) {
    const Json& value = values_.at(p.key);
    const std::string key = p.key;
    if (p.spread == Spread::PerItem) {
      // The balance's list decides how many objects are needed: three saleSeconds want /Shop/Line0
      // to /Shop/Line2. Further lines in the scene are left alone.
      for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string path = WithIndex(p.path, i);
        Json* field = FindField(scene, path, p.type, p.field);
        if (field == nullptr) {
          error = "the scene has no " + path + " " + p.type + "." + p.field + " for " + key;
          return false;
        }
        check(*field, value[i], key + "." + std::to_string(i));
      }
      continue;
    }
    Json* field = FindField(scene, p.path, p.type, p.field);
    // The lengths must agree before the records are indexed, because a non-const [] past the end
    // of a JSON list would lengthen it with nulls.
    if (field == nullptr || (p.spread == Spread::Details && (!field->is_array() ||
                                                             field->size() != value.size()))) {
      error = std::string("the scene has no ") + p.path + " " + p.type + "." + p.field + " for " +
              key;
      return false;
    }
    if (p.spread == Spread::Whole) {
      check(*field, value, key);
    } else {
      // Only the price of a record is touched; its other keys stay.
      for (std::size_t i = 0; i < value.size(); ++i)
        check((*field)[i]["price"], value[i], key + "." + std::to_string(i));
    }
  }
  return true;
}

bool BalanceData::ApplyToScene(Json& scene, std::string& error) const {
  return Visit(scene, true, nullptr, error);
}

// Works on a copy because the lookup may add empty children lists. When a field is missing the
// walk ends there and its error becomes the last entry, so an empty result means that every place
// was found and equal.
std::vector<std::string> BalanceData::CompareScene(const Json& scene) const {
  std::vector<std::string> differences;
  std::string error;
  Json copy = scene;
  if (!Visit(copy, false, &differences, error)) differences.push_back(error);
  return differences;
}

// The loops run over the game's own arrays, so a list must have at least as many items as its
// array has rows; at() throws on a shorter one or a missing key. A plain number in place of a list
// serves every row.
void BalanceData::ApplyToGame(GameBalance& b) const {
  const Json& g = values_.at("game");
  b.PlayerLevelBalance.BaseExp = g.at("experienceBase").get<double>();
  b.PlayerLevelBalance.BaseLevelCoefficient = g.at("experienceGrowth").get<double>();
  for (std::size_t j = 0; j < b.ShopLines.size(); ++j) {
    ShopLineBalance& row = b.ShopLines[j];
    row.BaseIncome = At(g.at("shopBaseIncome"), j);
    row.BaseUpgradeCost = At(g.at("shopBaseUpgradeCost"), j);
    row.UseProduct = static_cast<std::int32_t>(At(g.at("shopUseProduct"), j));
    row.BaseCoefficientProduct = static_cast<float>(At(g.at("shopCoefficientProduct"), j));
  }
  // Growth factors the game keeps in single precision stay so.
  b.ShopUpgradeCostGrowth =
      static_cast<double>(static_cast<float>(g.at("shopUpgradeCostGrowth").get<double>()));
  // The detour through float changes the number: 0.1 comes out as about 0.1000000015.
  b.ShopEarningGrowth =
      static_cast<double>(static_cast<float>(g.at("shopEarningGrowth").get<double>()));
  for (std::size_t i = 0; i < b.CarStorage.size(); ++i) {
    CarStorageBalance& row = b.CarStorage[i];
    row.BaseUpgradeCost = At(g.at("truckBaseCost"), i);
    row.BaseUpgradeCoefficient = At(g.at("truckCostGrowth"), i);
    row.BaseCarStorage = static_cast<std::int32_t>(At(g.at("truckBaseCapacity"), i));
  }
  for (std::size_t i = 0; i < b.FactoryLine.size(); ++i) {
    FactoryLineBalance& row = b.FactoryLine[i];
    row.BaseUpgradeCost = At(g.at("machineBaseCost"), i);
    row.BaseUpgradeCoefficient = At(g.at("machineCostGrowth"), i);
  }
  b.BigReward = g.at("bigReward").get<double>();
}

// The patched scene goes into options as text and the file at scenePath is only read. The options
// are filled in after the last check, so a failure leaves them untouched.
bool BalanceData::Prepare(SessionOptions& options, std::string& error) const {
  Json scene;
  std::ifstream in(options.scenePath);
  if (!in) {
    error = "cannot open the scene " + options.scenePath;
    return false;
  }
  try {
    scene = Json::parse(in);
  } catch (const std::exception& e) {
    error = "the scene " + options.scenePath + " is not JSON: " + e.what();
    return false;
  }
  if (!ApplyToScene(scene, error)) return false;
  options.sceneText = scene.dump();
  // The callback holds its own copy of the balance, so it can outlive this object, and a later Set
  // does not reach it.
  options.onNewRun = [game = *this](AppContext& app) { game.ApplyToGame(GameBalance::Of(app)); };
  return true;
}

}  // namespace dulcora
