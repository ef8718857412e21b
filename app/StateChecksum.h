#pragma once
#include <cstdint>
#include <string>

namespace dulcora {

class Host;
class Store;

// A fingerprint of a run's state: the saved state and every object of the
// scene with its components' fields. Two runs that agree on it are, as far as
// the game can tell, in the same state.
class StateChecksum {
 public:
  static std::uint64_t Of(const Host& host, const Store& store);
  // Sixteen lowercase hex digits.
  static std::string Text(std::uint64_t checksum);
};

}  // namespace dulcora
