#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dulcora {

class SqliteStore;

// The rotating backups of one save: whole copies in the folder
// "<save>.backups" beside it, named by the local time they were made, the
// newest five kept. A save that no longer opens can be replaced by one; the
// damaged file is kept aside as it was.
class SaveBackups {
 public:
  static constexpr std::size_t kKeep = 5;

  struct Backup {
    std::filesystem::path file;
    std::string name;  // the file name, which the page names it by
    std::string time;  // "2026-12-24 20:41:05", local
    bool opens = false;
    std::string problem;  // why it does not open
    std::string money;    // the balance it holds, as saved
  };

  explicit SaveBackups(std::filesystem::path save);

  const std::filesystem::path& Folder() const { return folder_; }

  // A new backup of the open save; the oldest beyond five are removed.
  bool Make(SqliteStore& store, std::string& error);
  // Newest first, each tried as a save (on a copy: the backup stays as it is).
  std::vector<Backup> List() const;
  // The newest backup that opens as a save.
  std::optional<Backup> NewestSound() const;
  // Moves the save (and its write-ahead files) aside untouched, to the path
  // given back in `aside`, and puts a copy of the backup named `name` in its
  // place. False with the reason, changing nothing.
  bool Restore(const std::string& name, std::filesystem::path& aside, std::string& error) const;

  // Whether `file` opens as a save of ours, tried on a copy; with the reason
  // and the balance it holds.
  static bool Check(const std::filesystem::path& file, std::string& problem, std::string& money);

 private:
  std::filesystem::path save_;
  std::filesystem::path folder_;
};

}  // namespace dulcora
