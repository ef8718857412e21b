/*
 * Serves the pages while the save cannot be played, polling the server's events until a backup is
 * restored or the stop flag is set. A page that connects is sent the problem and the backups; a
 * restore request goes to SaveBackups, and other requests are refused or dropped. The server, the
 * stop flag and the stream are held by reference, so they must outlive the object.
 */
#include "app/RecoveryLoop.h"

#include <chrono>
#include <ostream>
#include <set>
#include <thread>

#include "app/PlayServer.h"
#include "app/SaveBackups.h"
#include "host/JsonText.h"

namespace dulcora {
namespace {


}  // namespace

RecoveryLoop::RecoveryLoop(PlayServer& server, std::string save, std::string problem,
                           const std::atomic<bool>& stop, std::ostream& out)
    : server_(server), save_(std::move(save)), problem_(std::move(problem)), stop_(stop), out_(out) {}

nlohmann::json RecoveryLoop::Offer() const {
  nlohmann::json list = nlohmann::json::array();
  for (const SaveBackups::Backup& b : SaveBackups(save_).List())
    list.push_back({{"name", b.name}, {"time", b.time}, {"money", b.money}, {"opens", b.opens},
                    {"problem", b.problem}});
  return {{"type", "recovery"}, {"save", save_}, {"problem", problem_}, {"backups", list}};
}

bool RecoveryLoop::Run() {
  // The pages here have no scene yet, which a broadcast waits for.
  std::set<std::uint64_t> pages;
  while (!stop_.load()) {
    for (ServerEvent& e : server_.TakeEvents()) {
      if (e.kind == ServerEvent::Kind::Connected) {
        pages.insert(e.client);
        // Built anew for each page, which makes SaveBackups try every backup again.
        server_.Send(e.client, JsonText::Dump(Offer()));
      }
      if (e.kind == ServerEvent::Kind::Disconnected) pages.erase(e.client);
      if (e.kind == ServerEvent::Kind::Upload && e.reply)
        e.reply(false, "the save does not open: restore a backup first");
      if (e.kind != ServerEvent::Kind::Message) continue;
      const ClientCommand& c = e.command;
      using Kind = ClientCommand::Kind;
      // These are dropped without an answer; the other kinds below get a refusal that names the
      // request.
      if (c.kind == Kind::Pause || c.kind == Kind::Resume || c.kind == Kind::Quit ||
          c.kind == Kind::Viewport)
        continue;
      if (c.kind != Kind::Restore) {
        Refuse(e.client, ClientMessage::Name(c.kind), "the save does not open: restore a backup first");
        continue;
      }
      std::filesystem::path aside;
      std::string why;
      if (!SaveBackups(save_).Restore(c.backup, aside, why)) {
        Refuse(e.client, "restore", why);
        // The page gets a fresh list after a failed restore, since the backups may have changed
        // since its last offer.
        server_.Send(e.client, JsonText::Dump(Offer()));
        continue;
      }
      out_ << "dulcora: the page restored the backup " << c.backup << "; the damaged save is kept as "
           << aside.string() << std::endl;
      const std::string restored =
          JsonText::Dump({{"type", "restored"}, {"backup", c.backup}, {"aside", aside.string()}});
      // Every connected page hears of it, not just the one that asked.
      for (std::uint64_t page : pages) server_.Send(page, restored);
      return true;
    }
    // The flag is read once per round, so a stop may wait out this sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return false;
}

void RecoveryLoop::Refuse(std::uint64_t client, std::string_view request, const std::string& reason) {
  server_.Send(client, JsonText::Dump({{"type", "refused"}, {"request", request}, {"reason", reason}}));
}

}  // namespace dulcora
