#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace dulcora {

// Records the host's own services keep beside the saved game state (the
// notification schedule, for one), out of the game's key space. Both saved
// state stores implement it; writes join the same per-frame commit.
class HostRecords {
 public:
  virtual ~HostRecords() = default;
  virtual void SetRecord(std::string_view name, std::string_view text) = 0;
  virtual std::optional<std::string> GetRecord(std::string_view name) const = 0;
};

}  // namespace dulcora
