/*
 * Checks that backups of a save are made, thinned out and restored, and that saves can be exported
 * and imported without losing the one already there. Each test works in a temporary folder of its
 * own, which is deleted at its end. The balance stored under one key serves as a mark that tells
 * which save a file holds, while comparing raw bytes shows that a refused operation changed
 * nothing. Stores are closed before their file is overwritten or replaced.
 */
#include "app/SaveBackups.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <stdlib.h>

#include <gtest/gtest.h>

#include "app/SaveTransfer.h"
#include "services/SaveLock.h"
#include "services/SqliteStore.h"

namespace dulcora {
namespace {

namespace fs = std::filesystem;

class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "dulcora-backups-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name only after
    // this call.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~Folder() {
    // With an error code remove_all reports failure without throwing a filesystem error, which
    // must not leave a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& file, const std::string& bytes) {
  // The temporary stream is destroyed at the end of the statement, so the bytes are flushed and
  // the file closed before the caller goes on.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A save holding this balance, closed.
void MakeSave(const fs::path& file, const std::string& money) {
  std::string error;
  auto store = SqliteStore::Open(file.string(), error);
  // A fatal assertion leaves only this helper; the test that called it carries on.
  ASSERT_NE(store, nullptr) << error;
  store->SetString("_money", money);
  store->Commit();
}

std::string MoneyIn(const fs::path& file) {
  std::string error;
  auto store = SqliteStore::Open(file.string(), error);
  EXPECT_NE(store, nullptr) << error;
  return store ? store->GetString("_money") : "";
}

TEST(SaveBackups, KeepsTheNewestFiveAndEachOpens) {
  Folder dir;
  const fs::path save = dir / "save.db";
  std::string error;
  auto store = SqliteStore::Open(save.string(), error);
  ASSERT_NE(store, nullptr) << error;
  SaveBackups backups(save);
  for (int i = 1; i <= 7; ++i) {
    store->SetString("_money", std::to_string(i * 100));
    ASSERT_TRUE(backups.Make(*store, error)) << error;  // commits what is pending first
  }
  const auto list = backups.List();
  ASSERT_EQ(list.size(), SaveBackups::kKeep);
  // Newest first: the last five balances, 700 down to 300.
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_TRUE(list[i].opens) << list[i].problem;
    EXPECT_EQ(list[i].money, std::to_string((7 - i) * 100)) << list[i].name;
    EXPECT_EQ(list[i].time.size(), 19u) << list[i].time;
  }
}

TEST(SaveBackups, RestoreKeepsTheDamagedSaveAsideUntouched) {
  Folder dir;
  const fs::path save = dir / "save.db";
  SaveBackups backups(save);
  {
    // The inner scope closes the store, so that no open connection is left when the save is
    // overwritten below.
    std::string error;
    auto store = SqliteStore::Open(save.string(), error);
    ASSERT_NE(store, nullptr) << error;
    store->SetString("_money", "4200");
    ASSERT_TRUE(backups.Make(*store, error)) << error;
  }
  // A backup that is damaged too is passed over.
  Write(backups.Folder() / "99999999-999999-999.db", "not a save at all");
  // It begins with the text that opens an SQLite file, followed by 100 junk bytes, so looking at
  // the first letters alone would not reveal the damage.
  const std::string damaged = std::string("SQLite format 3") + std::string(100, '\x07');
  Write(save, damaged);

  // The name made of nines sorts after names made of real dates, so a choice by name alone would
  // land on the damaged backup.
  const auto newest = backups.NewestSound();
  ASSERT_TRUE(newest.has_value());
  EXPECT_EQ(newest->money, "4200");
  fs::path aside;
  std::string error;
  EXPECT_FALSE(backups.Restore("99999999-999999-999.db", aside, error));
  EXPECT_NE(error.find("does not open"), std::string::npos) << error;
  EXPECT_FALSE(backups.Restore("../save.db", aside, error));  // only names from the folder
  // Both refusals must come before the save is touched: even a damaged file has to stay byte for
  // byte as it was.
  EXPECT_EQ(Bytes(save), damaged);

  ASSERT_TRUE(backups.Restore(newest->name, aside, error)) << error;
  // Restore reports through aside where it put the replaced file, which still holds the damaged
  // bytes.
  EXPECT_EQ(Bytes(aside), damaged);
  EXPECT_EQ(MoneyIn(save), "4200");
}

TEST(SaveTransfer, ExportAndImportCheckTheFilesAndLoseNothing) {
  Folder dir;
  const fs::path save = dir / "save.db", other = dir / "other.db", junk = dir / "junk.db";
  MakeSave(save, "100");
  MakeSave(other, "999");
  Write(junk, "hello");
  std::string note, error;

  // Bad input: a file that is not a save, an empty one (it would open as a
  // new game), an export over an existing file.
  const std::string before = Bytes(save);
  EXPECT_FALSE(SaveTransfer::Import(junk, save, note, error));
  EXPECT_NE(error.find("junk.db is not a save"), std::string::npos) << error;
  EXPECT_EQ(error.find("dulcora-check"), std::string::npos) << error;
  Write(dir / "empty.db", "");
  EXPECT_FALSE(SaveTransfer::Import(dir / "empty.db", save, note, error));
  EXPECT_NE(error.find("empty"), std::string::npos) << error;
  EXPECT_FALSE(SaveTransfer::Export(save, other, error));
  EXPECT_EQ(Bytes(save), before);
  EXPECT_EQ(MoneyIn(other), "999");

  ASSERT_TRUE(SaveTransfer::Export(save, dir / "copy.db", error)) << error;
  EXPECT_EQ(MoneyIn(dir / "copy.db"), "100");

  // Importing backs up the save it replaces.
  ASSERT_TRUE(SaveTransfer::Import(other, save, note, error)) << error;
  EXPECT_EQ(MoneyIn(save), "999");
  const auto list = SaveBackups(save).List();
  // One backup, not three: the two imports refused above made none, and the one that succeeded
  // kept the old balance of 100.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].money, "100");
}

TEST(SaveTransfer, NeverImportsUnderAGameThatPlaysTheSave) {
  Folder dir;
  const fs::path save = dir / "save.db", other = dir / "other.db";
  MakeSave(save, "100");
  MakeSave(other, "999");
  std::string note, error;
  bool inUse = false;
  // Holding this lock stands in for a running game; it lasts as long as the returned object does.
  auto playing = SaveLock::Acquire(save.string(), error, inUse);
  ASSERT_NE(playing, nullptr) << error;
  EXPECT_FALSE(SaveTransfer::Import(other, save, note, error));
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
  EXPECT_EQ(MoneyIn(save), "100");
  // The import is refused before it makes a backup, so a refused try does not use up one of the
  // places kept for them.
  EXPECT_TRUE(SaveBackups(save).List().empty());
  playing.reset();
  // The same call now succeeds, which shows that the lock alone stood in its way.
  EXPECT_TRUE(SaveTransfer::Import(other, save, note, error)) << error;
}

}  // namespace
}  // namespace dulcora
