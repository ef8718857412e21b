#pragma once
#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

namespace dulcora {

class PlayServer;

// While the save does not open: every page is told the problem and offered
// the backups (with their time and money) until the player restores one.
class RecoveryLoop {
 public:
  RecoveryLoop(PlayServer& server, std::string save, std::string problem,
               const std::atomic<bool>& stop, std::ostream& out);
  // True once a backup took the save's place; false when stopped first.
  bool Run();

 private:
  nlohmann::json Offer() const;
  void Refuse(std::uint64_t client, std::string_view request, const std::string& reason);

  PlayServer& server_;
  std::string save_;
  std::string problem_;
  const std::atomic<bool>& stop_;
  std::ostream& out_;
};

}  // namespace dulcora
