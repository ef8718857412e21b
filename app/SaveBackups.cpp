/*
 * Makes, lists, tries and restores whole-file copies of one save, kept in a folder beside it. The
 * file names carry the state: they begin with a local timestamp, so sorting them gives the age
 * that pruning and listing go by, and no index is kept. Listing opens a temporary copy of each
 * backup to learn whether it works and what balance it holds. Restoring picks from that list, so a
 * backup that does not open never replaces the save.
 */
#include "app/SaveBackups.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include <unistd.h>

#include "services/CultureInfo.h"
#include "services/SqliteStore.h"

namespace dulcora {
namespace fs = std::filesystem;
namespace {

constexpr const char* kExtension = ".db";

// The result must fit in 32 characters with its terminator; the pattern used here for names and
// for damaged saves gives 15.
std::string LocalStamp(const char* pattern) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, pattern, &local);
  return text;
}

// "20261224-204105-NNN" gives "2026-12-24 20:41:05".
std::string TimeOfName(const std::string& name) {
  // The length is tested first, so that name[8] exists. A file with another kind of name is shown
  // under that name as it is.
  if (name.size() < 15 || name[8] != '-') return name;
  return name.substr(0, 4) + "-" + name.substr(4, 2) + "-" + name.substr(6, 2) + " " +
         name.substr(9, 2) + ":" + name.substr(11, 2) + ":" + name.substr(13, 2);
}

// The write-ahead files that belong to a save.
std::vector<fs::path> Companions(const fs::path& file) {
  // SQLite's own suffixes. The order is fixed, so Restore can pair the old and new paths by index.
  return {fs::path(file.string() + "-wal"), fs::path(file.string() + "-shm")};
}

}  // namespace

SaveBackups::SaveBackups(fs::path save)
    : save_(std::move(save)), folder_(save_.string() + ".backups") {}

bool SaveBackups::Make(SqliteStore& store, std::string& error) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    error = "cannot make the backup folder " + folder_.string() + ": " + ec.message();
    return false;
  }
  // Names sort as the backups were made: the second, then a three-digit
  // count that starts at its millisecond.
  const std::string stamp = LocalStamp("%Y%m%d-%H%M%S");
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count() %
                  1000;
  fs::path file;
  // Counts up from the current millisecond to a free name: at 997 with -997 taken it uses -998,
  // and it gives up after -999 so that the count stays three digits wide and sorts rightly.
  for (int n = static_cast<int>(ms); n < 1000; ++n) {
    char count[8];
    std::snprintf(count, sizeof count, "-%03d", n);
    file = folder_ / (stamp + count + kExtension);
    if (!fs::exists(file)) break;
  }
  // Tells a loop that ran out of numbers from one that found a free name.
  if (fs::exists(file)) {
    error = "too many backups within one second";
    return false;
  }
  // Copied before anything is pruned, so a failed copy does not cost an older backup.
  if (!store.CopyTo(file.string(), error)) return false;

  std::vector<fs::path> all;
  for (const auto& entry : fs::directory_iterator(folder_, ec))
    if (entry.is_regular_file() && entry.path().extension() == kExtension) all.push_back(entry.path());
  std::sort(all.begin(), all.end());
  // The front is the oldest: with seven files, the first two go. Each entry leaves the list even
  // when its file could not be removed, so the loop ends.
  while (all.size() > kKeep) {
    fs::remove(all.front(), ec);
    all.erase(all.begin());
  }
  return true;
}

bool SaveBackups::Check(const fs::path& file, std::string& problem, std::string& money) {
  // Opening a save may change its journal; a copy keeps the file as it is.
  const fs::path trial = fs::temp_directory_path() /
                         ("dulcora-check-" + std::to_string(::getpid()) + "-" + file.filename().string());
  std::error_code ec;
  // copy_file refuses a target that exists, so a leftover trial file must go first.
  fs::remove(trial, ec);
  if (!fs::copy_file(file, trial, ec)) {
    problem = "cannot read " + file.string() + ": " + ec.message();
    return false;
  }
  bool opens = false;
  {
    // The store lives only in this block, so it is closed before the trial file and its companions
    // are removed.
    auto store = SqliteStore::Open(trial.string(), problem);
    // The reason names the file asked about, not the copy.
    for (auto at = problem.find(trial.string()); at != std::string::npos;
         at = problem.find(trial.string()))
      problem.replace(at, trial.string().size(), file.string());
    if (store) {
      opens = true;
      // The balance is written in the culture the player played in.
      const CultureInfo* culture = CultureInfo::Find(store->GetRecord("culture").value_or("en-US"));
      // An unknown culture falls back to en-US, which is then used without a test, so it must be
      // one that Find knows.
      if (culture == nullptr) culture = CultureInfo::Find("en-US");
      money = store->GetString("_money", "0");
      // Text that does not parse as a number is given back as it was saved.
      if (const auto amount = culture->TextToDouble(money)) money = culture->Fixed(*amount, 0);
    }
  }
  fs::remove(trial, ec);
  for (const fs::path& c : Companions(trial)) fs::remove(c, ec);
  return opens;
}

// Costly for a lookup, since each backup is copied and opened. With no folder the list is empty.
std::vector<SaveBackups::Backup> SaveBackups::List() const {
  std::vector<Backup> list;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    if (!entry.is_regular_file() || entry.path().extension() != kExtension) continue;
    Backup b;
    b.file = entry.path();
    b.name = entry.path().filename().string();
    // The stem leaves out the extension, which is not part of the time.
    b.time = TimeOfName(entry.path().stem().string());
    b.opens = Check(b.file, b.problem, b.money);
    list.push_back(std::move(b));
  }
  std::sort(list.begin(), list.end(), [](const Backup& a, const Backup& b) { return a.name > b.name; });
  return list;
}

std::optional<SaveBackups::Backup> SaveBackups::NewestSound() const {
  // The list is newest first, so the first one that opens is the answer; nullopt covers both no
  // backups and none that open.
  for (Backup& b : List())
    if (b.opens) return b;
  return std::nullopt;
}

bool SaveBackups::Restore(const std::string& name, fs::path& aside, std::string& error) const {
  // Only a name from the folder's own list: never a path from outside.
  std::optional<Backup> chosen;
  for (Backup& b : List())
    if (b.name == name) chosen = b;
  if (!chosen) {
    error = "there is no backup named \"" + name + "\"";
    return false;
  }
  if (!chosen->opens) {
    error = "the backup " + name + " does not open either: " + chosen->problem;
    return false;
  }
  std::error_code ec;
  // The copy is made in full beside the save before the save is touched, so a failure up to here
  // leaves the save where it was. Lying in the same folder, it can then be put in place by a
  // rename.
  const fs::path copy = save_.string() + ".restoring";
  fs::remove(copy, ec);
  if (!fs::copy_file(chosen->file, copy, ec)) {
    error = "cannot copy the backup: " + ec.message();
    return false;
  }
  // Stays empty when there was no save to move.
  aside.clear();
  if (fs::exists(save_)) {
    aside = save_.string() + ".damaged-" + LocalStamp("%Y%m%d-%H%M%S");
    fs::rename(save_, aside, ec);
    if (ec) {
      error = "cannot move the damaged save aside: " + ec.message();
      fs::remove(copy, ec);
      return false;
    }
    // Its write-ahead files go with it: they would be replayed into the new one.
    const auto from = Companions(save_), to = Companions(aside);
    for (std::size_t i = 0; i < from.size(); ++i)
      if (fs::exists(from[i])) fs::rename(from[i], to[i], ec);
  }
  fs::rename(copy, save_, ec);
  if (ec) {
    error = "cannot put the backup in place: " + ec.message();
    return false;
  }
  return true;
}

}  // namespace dulcora
