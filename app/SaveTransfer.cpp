#include "app/SaveTransfer.h"

#include <system_error>

#include "app/SaveBackups.h"
#include "services/SaveLock.h"
#include "services/SqliteStore.h"

namespace dulcora {
namespace fs = std::filesystem;

bool SaveTransfer::Export(const fs::path& save, const fs::path& file, std::string& error) {
  if (fs::exists(file)) {
    error = file.string() + " exists already; name a new file";
    return false;
  }
  if (!fs::exists(save)) {
    error = "there is no save at " + save.string();
    return false;
  }
  auto store = SqliteStore::Open(save.string(), error);
  if (!store) {
    error = "the save " + save.string() + " does not open: " + error;
    return false;
  }
  return store->CopyTo(file.string(), error);
}

bool SaveTransfer::Check(const fs::path& file, std::string& error) {
  // An empty file would open as a new game, in place of the one played.
  std::error_code ec;
  if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0 && !ec) {
    error = "an empty file, not a save";
    return false;
  }
  std::string problem, money;
  if (SaveBackups::Check(file, problem, money)) return true;
  error = "not a save that opens: " + problem;
  return false;
}

bool SaveTransfer::Import(const fs::path& file, const fs::path& save, std::string& note,
                          std::string& error) {
  if (!Check(file, error)) {
    error = file.string() + " is " + error;
    return false;
  }
  // Never under a game that plays the save: it would write on over the
  // imported one.
  bool inUse = false;
  const auto lock = SaveLock::Acquire(save.string(), error, inUse);
  if (!lock) return false;
  std::error_code ec;
  const fs::path incoming = save.string() + ".importing";
  fs::remove(incoming, ec);
  if (!fs::copy_file(file, incoming, ec)) {
    error = "cannot copy " + file.string() + ": " + ec.message();
    return false;
  }
  if (fs::exists(save)) {
    std::string why;
    auto current = SqliteStore::Open(save.string(), why);
    if (current) {
      SaveBackups backups(save);
      if (!backups.Make(*current, why)) {
        error = "cannot back up the current save first: " + why;
        fs::remove(incoming, ec);
        return false;
      }
      note = "the save it replaced is backed up in " + backups.Folder().string();
      current.reset();  // closing folds its write-ahead log into the file
      for (const char* suffix : {"-wal", "-shm"}) fs::remove(save.string() + suffix, ec);
    } else {
      // A save that does not open is kept aside as it is.
      const fs::path aside = save.string() + ".replaced";
      fs::rename(save, aside, ec);
      if (ec) {
        error = "cannot move the current save aside: " + ec.message();
        fs::remove(incoming, ec);
        return false;
      }
      for (const char* suffix : {"-wal", "-shm"})
        if (fs::exists(save.string() + suffix))
          fs::rename(save.string() + suffix, aside.string() + suffix, ec);
      note = "the save it replaced did not open (" + why + "); it is kept as " + aside.string();
    }
  }
  // The new file takes the old one's place in one step.
  fs::rename(incoming, save, ec);
  if (ec) {
    error = "cannot put the imported save in place: " + ec.message();
    return false;
  }
  return true;
}

}  // namespace dulcora
