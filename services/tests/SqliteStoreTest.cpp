/*
 * Checks key-value stores by writing through one object and reading back, often through a second
 * object opened on the same file. A typed suite runs the same rules on the memory store and the
 * SQLite store, so the two cannot drift apart in what callers see. The remaining tests are about
 * files: which ones Open accepts, that refused ones stay as they were, and what a commit leaves
 * behind when it fails or its process is killed. Writes are visible to reads at once, but reach
 * the file on Commit or when the store is closed.
 */
#include "services/SqliteStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "services/MemoryStore.h"

namespace dulcora {
namespace {

namespace fs = std::filesystem;

// Floats are compared by their bits, because == treats +0 and -0 as equal and a NaN as different
// from itself.
std::uint32_t Bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

// A fresh directory under the system temp dir, removed with all it holds.
class TempDir {
 public:
  // mkdtemp overwrites the X characters in place, so it needs a writable string, and the changed
  // string is the path to keep.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "dulcora-store-XXXXXX").string();
    // A fatal assertion returns from its function, which a constructor does not allow, so the
    // failure is recorded this way.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed: " << errno;
    path_ = pattern;
  }
  // A copy would remove the directory while the other object still used it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// A failed open is recorded with its error, but the test goes on and gets null. Callers must
// assert on the result before using it.
std::unique_ptr<SqliteStore> OpenSave(const std::string& path) {
  std::string error;
  std::unique_ptr<SqliteStore> store = SqliteStore::Open(path, error);
  EXPECT_NE(store, nullptr) << error;
  return store;
}

// Replaces whatever the file held; an empty string leaves a file of zero bytes.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs SQL on a database with the plain SQLite API, the way another program would.
void ExecSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // ASSERT returns from this helper only, so a caller that must stop has to wrap the call.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message != nullptr ? message : "");
  // SQLite allocated the message, so SQLite must free it. Null is accepted when there was no
  // error.
  sqlite3_free(message);
  // In WAL mode, closing the last connection also moves the log into the database and deletes it,
  // so the file stands alone afterwards.
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

// There is no Commit: the store is closed on return, and closing saves the keys. With 300 keys the
// values alone take 30,000 bytes, so the file has many pages to cut away.
void MakeSave(const std::string& path, int keys) {
  std::unique_ptr<SqliteStore> store = OpenSave(path);
  ASSERT_NE(store, nullptr);
  for (int i = 0; i < keys; ++i) {
    store->SetString("key" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
  }
}

// ---------------------------------------------------------------------------
// The rules every store follows, run on both.

struct MemoryBacking {
  using StoreType = MemoryStore;
  std::unique_ptr<MemoryStore> Open() { return std::make_unique<MemoryStore>(); }
  // Nothing outlives the object, so "reopening" keeps it.
  void Reopen(std::unique_ptr<MemoryStore>&) {}
};

struct SqliteBacking {
  using StoreType = SqliteStore;
  TempDir dir;
  std::unique_ptr<SqliteStore> Open() { return OpenSave(dir.File("save.db")); }
  // No Commit first: closing must save what is pending.
  void Reopen(std::unique_ptr<SqliteStore>& store) {
    // The old store has to be destroyed before Open runs. In a plain assignment Open would come
    // first and miss the writes still pending in the old store.
    store.reset();
    store = Open();
  }
};

// The store is opened in SetUp and not in a constructor, so that a fatal assertion can stop the
// test before its body uses a null store.
template <class Backing>
class StoreContractTest : public testing::Test {
 protected:
  void SetUp() override {
    store_ = backing_.Open();
    ASSERT_NE(store_, nullptr);
  }
  void Reopen() {
    backing_.Reopen(store_);
    ASSERT_NE(store_, nullptr);
  }

  // Must stay above store_. Members are destroyed in reverse order, so the store closes its file
  // before the backing removes the directory.
  Backing backing_;
  std::unique_ptr<typename Backing::StoreType> store_;
};

// Puts "Memory" or "Sqlite" in the test names, where gtest would otherwise print an index.
struct BackingName {
  template <class Backing>
  static std::string GetName(int) {
    return std::is_same_v<Backing, MemoryBacking> ? "Memory" : "Sqlite";
  }
};

using Backings = testing::Types<MemoryBacking, SqliteBacking>;
TYPED_TEST_SUITE(StoreContractTest, Backings, BackingName);

// What a key should hold. ExpectHolds reads just the field that belongs to the kind; the others
// stay at their defaults.
struct Expected {
  StoreKind kind;
  std::int32_t number = 0;
  std::uint32_t float_bits = 0;
  std::string text;
};
Expected Int(std::int32_t value) {
  return {StoreKind::Int, value, 0, {}};
}
// Takes bits and not a float, so a case can name an exact NaN payload or the sign of a zero.
Expected Float(std::uint32_t bits) {
  return {StoreKind::Float, 0, bits, {}};
}
Expected String(std::string value) {
  return {StoreKind::String, 0, 0, std::move(value)};
}

// None of the cases below writes these three values, so getting one back shows that the read found
// nothing of the asked kind.
constexpr std::int32_t kIntFallback = -7;
constexpr float kFloatFallback = 9.5f;
constexpr std::string_view kStringFallback = "fallback";

// A key has one kind, and reading it as another gives the fallback, not a conversion. A key
// holding the int 42 returns 42 from GetInt, 9.5 from GetFloat and "fallback" from GetString.
void ExpectHolds(const Store& store, const std::string& key, const Expected& want) {
  SCOPED_TRACE("key " + key);
  StoreKind kind{};
  ASSERT_TRUE(store.KindOf(key, kind));
  EXPECT_TRUE(store.HasKey(key));
  EXPECT_EQ(kind, want.kind);
  EXPECT_EQ(store.GetInt(key, kIntFallback),
            want.kind == StoreKind::Int ? want.number : kIntFallback);
  EXPECT_EQ(Bits(store.GetFloat(key, kFloatFallback)),
            want.kind == StoreKind::Float ? want.float_bits : Bits(kFloatFallback));
  EXPECT_EQ(store.GetString(key, kStringFallback),
            want.kind == StoreKind::String ? want.text : kStringFallback);
}

TYPED_TEST(StoreContractTest, KindRulesAndRoundTrips) {
  struct Case {
    // Also names the case in failure messages, so the keys must differ: the cases share one store.
    std::string key;
    std::function<void(Store&, const std::string&)> write;
    Expected want;
  };
  // Builds a writer that stores the float with exactly these bits.
  const auto set_float_bits = [](std::uint32_t bits) {
    return [bits](Store& s, const std::string& k) { s.SetFloat(k, std::bit_cast<float>(bits)); };
  };
  // The length is given because the text contains a zero byte, where a plain literal would end.
  // The four bytes are a, zero, 0xff and a newline.
  const std::string bytes("a\0\xff\n", 4);
  const std::string long_text(5000, 'z');  // spills into SQLite overflow pages
  const std::vector<Case> cases = {
      {"int", [](Store& s, const std::string& k) { s.SetInt(k, 42); }, Int(42)},
      {"int min",
       [](Store& s, const std::string& k) {
         s.SetInt(k, std::numeric_limits<std::int32_t>::min());
       },
       Int(std::numeric_limits<std::int32_t>::min())},
      {"int max",
       [](Store& s, const std::string& k) {
         s.SetInt(k, std::numeric_limits<std::int32_t>::max());
       },
       Int(std::numeric_limits<std::int32_t>::max())},
      {"float 0.1", set_float_bits(Bits(0.1f)), Float(Bits(0.1f))},
      {"float -0", set_float_bits(0x80000000u), Float(0x80000000u)},
      {"float nan payload", set_float_bits(0x7fc12345u), Float(0x7fc12345u)},
      {"float denormal", set_float_bits(0x00000001u), Float(0x00000001u)},
      {"float max", set_float_bits(0x7f7fffffu), Float(0x7f7fffffu)},
      {"float -inf", set_float_bits(0xff800000u), Float(0xff800000u)},
      {"string empty", [](Store& s, const std::string& k) { s.SetString(k, ""); }, String("")},
      {"string bytes", [&](Store& s, const std::string& k) { s.SetString(k, bytes); },
       String(bytes)},
      {"string long", [&](Store& s, const std::string& k) { s.SetString(k, long_text); },
       String(long_text)},
      {"int then string",
       [](Store& s, const std::string& k) {
         // In the cases with two kinds, the later write must replace the kind as well as the
         // value.
         s.SetInt(k, 1);
         s.SetString(k, "s");
       },
       String("s")},
      {"string then float",
       [](Store& s, const std::string& k) {
         s.SetString(k, "s");
         s.SetFloat(k, 2.5f);
       },
       Float(Bits(2.5f))},
      {"float then int",
       [](Store& s, const std::string& k) {
         s.SetFloat(k, 2.5f);
         s.SetInt(k, 3);
       },
       Int(3)},
      {"+0 then -0",
       [](Store& s, const std::string& k) {
         // The two zeros compare equal, so a store that skipped "unchanged" values by using ==
         // would wrongly keep +0.
         s.SetFloat(k, 0.0f);
         s.SetFloat(k, -0.0f);
       },
       Float(0x80000000u)},
      {"int set twice",
       [](Store& s, const std::string& k) {
         s.SetInt(k, 1);
         s.SetInt(k, 2);
       },
       Int(2)},
  };

  auto& store = *this->store_;
  // All the cases are written before any is checked, so a write that disturbs another key shows
  // up.
  for (const Case& c : cases) c.write(store, c.key);
  const auto check = [&](const Store& s) {
    for (const Case& c : cases) ExpectHolds(s, c.key, c.want);
    StoreKind kind{};
    EXPECT_FALSE(s.HasKey("absent"));
    EXPECT_FALSE(s.KindOf("absent", kind));
    EXPECT_EQ(s.GetInt("absent", kIntFallback), kIntFallback);
    EXPECT_EQ(Bits(s.GetFloat("absent", kFloatFallback)), Bits(kFloatFallback));
    EXPECT_EQ(s.GetString("absent", kStringFallback), kStringFallback);
    // Without a fallback argument, a missing key reads as 0 or as empty text.
    EXPECT_EQ(s.GetInt("absent"), 0);
    EXPECT_EQ(s.GetString("absent"), "");
  };
  check(store);
  // An ASSERT inside Reopen leaves only Reopen. This wrapper ends the test as well, before a null
  // store is used.
  ASSERT_NO_FATAL_FAILURE(this->Reopen());
  // Goes through store_ again, because Reopen may have destroyed the object that the reference
  // above is bound to.
  check(*this->store_);
}

TYPED_TEST(StoreContractTest, KeysAreCaseSensitiveBytesInAscendingOrder) {
  // Byte order puts the UTF-8 key last; a signed-char comparison would put it first.
  const std::vector<std::string> sorted = {
      "", "B", "a", std::string("a\0b", 3), "b", "\xC3\xA9t\xC3\xA9"};
  // Written out of order, so that insertion order cannot pass for sorted order. The value is the
  // position in the sorted list, which shows whether two similar keys were mixed up.
  for (const int index : {3, 5, 0, 2, 4, 1}) this->store_->SetInt(sorted[index], index);
  const auto check = [&](const Store& s) {
    // The empty key comes first, and "a" comes before the longer key that continues it with a zero
    // byte. A store that cut keys at the zero would merge those two.
    EXPECT_EQ(s.Keys(), sorted);
    for (int index = 0; index < static_cast<int>(sorted.size()); ++index) {
      EXPECT_EQ(s.GetInt(sorted[index], -1), index) << "key #" << index;
    }
  };
  check(*this->store_);
  ASSERT_NO_FATAL_FAILURE(this->Reopen());
  check(*this->store_);
}

TYPED_TEST(StoreContractTest, RecordsLiveApartFromKeys) {
  auto& store = *this->store_;
  store.SetRecord("schedule", "old");
  // A second write under the same name replaces the first.
  store.SetRecord("schedule", "new");
  store.SetRecord("empty", "");
  store.SetInt("schedule", 5);
  const auto check = [](const auto& s) {
    EXPECT_EQ(s.GetRecord("schedule"), std::optional<std::string>("new"));
    // An empty record is still a record, and must be told apart from one that does not exist.
    EXPECT_EQ(s.GetRecord("empty"), std::optional<std::string>(""));
    EXPECT_EQ(s.GetRecord("absent"), std::nullopt);
    EXPECT_EQ(s.GetInt("schedule"), 5);
    // Record names are not listed here. The one entry comes from SetInt, which used the same name
    // without touching the record.
    EXPECT_EQ(s.Keys(), std::vector<std::string>{"schedule"});
  };
  check(store);
  ASSERT_NO_FATAL_FAILURE(this->Reopen());
  check(*this->store_);
}

// ---------------------------------------------------------------------------
// Opening files.

TEST(SqliteStoreOpenTest, MissingOrEmptyFileBecomesANewSave) {
  struct Case {
    std::string name;
    // Prepares the directory before the store opens; each case gets a fresh one.
    std::function<void(const TempDir&, const std::string& path)> make;
  };
  const std::vector<Case> cases = {
      {"missing", [](const TempDir&, const std::string&) {}},
      {"empty", [](const TempDir&, const std::string& path) { WriteFile(path, ""); }},
      // A log left beside an empty file must not be replayed onto the new save.
      {"empty beside a stray log",
       [](const TempDir& dir, const std::string& path) {
         const std::string other = dir.File("other.db");
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(db,
                                "PRAGMA journal_mode=WAL; CREATE TABLE t(x);"
                                "INSERT INTO t VALUES (1);",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         // Closing the last connection deletes the log, so the copy has to be made before the
         // close below.
         fs::copy_file(other + "-wal", path + "-wal");  // copied while still open
         sqlite3_close(db);
         WriteFile(path, "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const std::string path = dir.File("save.db");
    ASSERT_NO_FATAL_FAILURE(c.make(dir, path));
    {
      std::unique_ptr<SqliteStore> store = OpenSave(path);
      ASSERT_NE(store, nullptr);
      EXPECT_TRUE(store->Keys().empty());
      // Left without a Commit: the end of this block closes the store, and that must save the
      // value for the reopening below.
      store->SetInt("x", 1);
    }
    const std::unique_ptr<SqliteStore> reopened = OpenSave(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetInt("x"), 1);
  }
}

TEST(SqliteStoreOpenTest, ReportsAMissingDirectoryWithoutMakingIt) {
  const TempDir dir;
  const fs::path missing = dir.path() / "no-such-dir";
  std::string error;
  EXPECT_EQ(SqliteStore::Open((missing / "save.db").string(), error), nullptr);
  // The message must name the missing directory, so that the user can tell which part of the path
  // is wrong.
  EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(missing));
}

// What a refused file and its directory looked like, to prove Open left them be.
struct FileSnapshot {
  // Bytes alone would miss a rewrite with the same content, which the modification time catches.
  // The names catch a log or journal file left beside the database.
  std::string bytes;
  fs::file_time_type mtime;
  std::set<std::string> names;  // everything in the directory
  bool operator==(const FileSnapshot&) const = default;
};

FileSnapshot Snapshot(const std::string& path) {
  FileSnapshot snapshot{ReadFile(path), fs::last_write_time(path), {}};
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
    snapshot.names.insert(entry.path().filename().string());
  }
  return snapshot;
}

TEST(SqliteStoreOpenTest, RefusesFilesThatAreNotSoundSavesAndLeavesThemUntouched) {
  struct Case {
    std::string name;
    std::function<void(const std::string& path)> make;
    std::string reason;  // part of the error
    // Set when the file must lose its permissions after it has been made and recorded.
    bool unreadable = false;
  };
  // The argument maps the old file size to the number of bytes kept. SQLite's header is 100 bytes
  // long, so keeping 60 cuts through it but leaves the signature at the start, and the expected
  // answer is "corrupt" and not "not an SQLite database".
  const auto truncated_save = [](std::function<std::uintmax_t(std::uintmax_t)> keep) {
    return [keep](const std::string& path) {
      ASSERT_NO_FATAL_FAILURE(MakeSave(path, 300));
      fs::resize_file(path, keep(fs::file_size(path)));
    };
  };
  const std::vector<Case> cases = {
      {"text file",
       [](const std::string& path) { WriteFile(path, "this is a note, not a save\n"); },
       "not an SQLite database"},
      {"random bytes",
       [](const std::string& path) {
         // The fixed seed gives the same bytes on every run.
         std::mt19937 random(7);
         std::string bytes(8192, '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         WriteFile(path, bytes);
       },
       "not an SQLite database"},
      {"save cut in half", truncated_save([](std::uintmax_t size) { return size / 2; }), "corrupt"},
      {"save cut inside its header", truncated_save([](std::uintmax_t) { return 60; }), "corrupt"},
      {"another program's database",
       [](const std::string& path) {
         // A sound SQLite file, so SQLite itself has no complaint and the refusal must come from
         // looking at what the file holds.
         ExecSql(path,
                 "CREATE TABLE players(id INTEGER PRIMARY KEY, name TEXT);"
                 "INSERT INTO players(name) VALUES ('ada');");
       },
       "not a Dulcora save"},
      {"another program's database in WAL mode",
       [](const std::string& path) {
         // SQLite normally creates extra files beside a WAL database even when it just reads it,
         // so this case tests that the directory stays unchanged as well.
         ExecSql(path,
                 "PRAGMA journal_mode=WAL; CREATE TABLE players(name TEXT);"
                 "INSERT INTO players VALUES ('ada');");
       },
       "not a Dulcora save"},
      {"a table named like ours with another marker",
       [](const std::string& path) {
         // Having a table called save_meta is not enough; the format value in it has to match too.
         ExecSql(path,
                 "CREATE TABLE save_meta(name TEXT, value);"
                 "INSERT INTO save_meta VALUES ('format', 'someone-else');");
       },
       "not a Dulcora save"},
      {"save of a newer format",
       [](const std::string& path) {
         ASSERT_NO_FATAL_FAILURE(MakeSave(path, 1));
         // The save is sound apart from its version, so the refusal can come only from the number
         // 2.
         ExecSql(path, "UPDATE save_meta SET value = 2 WHERE name = 'version';");
       },
       "newer version"},
      {"save without read permission",
       [](const std::string& path) { ASSERT_NO_FATAL_FAILURE(MakeSave(path, 1)); },
       "Permission denied", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.unreadable && ::geteuid() == 0) continue;  // root reads it anyway
    const TempDir dir;
    const std::string path = dir.File("save.db");
    ASSERT_NO_FATAL_FAILURE(c.make(path));
    // Taken while the file can still be read, so permissions are removed afterwards.
    const FileSnapshot before = Snapshot(path);
    if (c.unreadable) fs::permissions(path, fs::perms::none);

    std::string error;
    EXPECT_EQ(SqliteStore::Open(path, error), nullptr);

    // Snapshot reads the file, so access comes back before the comparison. Changing permissions
    // does not alter the modification time that is compared.
    if (c.unreadable) fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // Compared with == inside EXPECT_TRUE, so that a failure does not print the contents of the
    // file.
    EXPECT_TRUE(Snapshot(path) == before) << "the file or its directory changed";
  }
}

// ---------------------------------------------------------------------------
// Committing.

// Caps the size of any file this process writes, as a full disk would; the
// write past the cap fails with EFBIG instead of raising SIGXFSZ.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Done before the limit is lowered, because the default action of this signal ends the
    // process.
    previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit capped = saved_;
    // Lowers the soft limit and leaves the hard one, so the destructor can raise it again without
    // special rights.
    capped.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &capped);
  }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;
  ~FileSizeCap() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_handler_);
  }

 private:
  // The limit and the handler belong to the whole process. Both are put back by the destructor, or
  // later tests would run under the cap.
  rlimit saved_{};
  sighandler_t previous_handler_ = SIG_DFL;
};

TEST(SqliteStoreCommitTest, FailedCommitKeepsItsWritesForTheNextOne) {
  const TempDir dir;
  const std::string path = dir.File("save.db");
  std::unique_ptr<SqliteStore> store = OpenSave(path);
  ASSERT_NE(store, nullptr);
  // Committed before the cap applies, so there is an older state that the failed commit must leave
  // intact.
  store->SetInt("before", 1);
  store->Commit();
  ASSERT_EQ(store->LastError(), "");

  // Four times the cap of 1 MiB used below, so the commit cannot fit however the store lays out
  // its pages.
  const std::string big(4 << 20, 'x');
  {
    // The cap ends with this block, so the checks and the second commit run under the normal
    // limit.
    const FileSizeCap cap(1 << 20);
    store->SetString("big", big);
    // Small enough to fit by itself. It shares the commit with the big value, so its absence from
    // the file below shows that a commit is saved whole or not at all.
    store->SetRecord("note", "kept");
    store->Commit();
  }
  EXPECT_NE(store->LastError(), "");
  EXPECT_EQ(store->GetString("big"), big) << "reads must still see the write";
  {
    // Nothing of the failed commit reached the file.
    const std::unique_ptr<SqliteStore> reader = OpenSave(path);
    // This second store reads the file while the first is still open and holding its unsaved
    // writes.
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetInt("before"), 1);
    EXPECT_FALSE(reader->HasKey("big"));
    EXPECT_EQ(reader->GetRecord("note"), std::nullopt);
  }

  // Nothing is written again before this call, so the values found below must have been kept since
  // the failure.
  store->Commit();
  EXPECT_EQ(store->LastError(), "");
  store.reset();
  const std::unique_ptr<SqliteStore> reopened = OpenSave(path);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetString("big"), big);
  EXPECT_EQ(reopened->GetRecord("note"), std::optional<std::string>("kept"));
  EXPECT_EQ(reopened->GetInt("before"), 1);
}

// Enough text that each commit spans several pages and checkpoints come often.
std::string Pad(std::int32_t frame) {
  // Neighbouring frames get different letters, so a pad from the frame before or after is noticed.
  // Letters repeat after 26 frames: 1 and 27 both give "b".
  return std::string(1500, static_cast<char>('a' + frame % 26));
}

// The child's side of the crash test: commits frame after frame, reporting
// each frame number on the pipe once its Commit has returned.
[[noreturn]] void WriteFramesUntilKilled(const std::string& path, int report) {
  std::string error;
  const std::unique_ptr<SqliteStore> store = SqliteStore::Open(path, error);
  // The exit codes 3 to 6 tell the parent where the writer stopped. _exit ends the child at once,
  // without running the exit handlers it inherited from the test process.
  if (store == nullptr) ::_exit(3);
  for (std::int32_t frame = 1; frame < 10'000'000; ++frame) {
    const std::string text = std::to_string(frame);
    // Every value below is derived from the frame number, so the parent can recompute them all
    // from "frame" and spot a mix of two commits.
    store->SetInt("frame", frame);
    store->SetInt("a", frame);
    store->SetString("b", text);
    store->SetFloat("c", static_cast<float>(frame));
    store->SetString("pad", Pad(frame));
    store->SetRecord("record", text);
    store->Commit();
    if (!store->LastError().empty()) ::_exit(4);
    // Sent after Commit has returned, so a number in the pipe promises that its frame is in the
    // file. A write this small goes into a pipe whole, so a kill cannot leave half a number.
    if (::write(report, &frame, sizeof frame) != sizeof frame) ::_exit(5);
  }
  ::_exit(6);
}

// Reads until the pipe reports its end, which happens once all writing ends are closed. The caller
// must close its own copy first or this would wait forever. Returns 0 if nothing was reported.
std::int32_t LastReportedFrame(int report) {
  std::int32_t last = 0;
  std::int32_t frame = 0;
  while (::read(report, &frame, sizeof frame) == sizeof frame) last = frame;
  return last;
}

TEST(SqliteStoreCommitTest, KilledWriterLeavesOneWholeCommittedFrame) {
  const TempDir dir;
  // Each run tries other moments, and the seed is printed on failure so that the same delays can
  // be chosen again.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> jitter_us(0, 1000);
  // From "before the save exists" to "well into its checkpoints".
  for (const int base_us : {0, 300, 2000, 5000, 10000, 20000, 30000, 40000}) {
    // The jitter spreads the kill over a millisecond: a base of 300 gives a delay between 300 and
    // 1300 microseconds.
    const int delay_us = base_us + jitter_us(random);
    SCOPED_TRACE("killed after " + std::to_string(delay_us) + " us");
    // A file for each delay, so every round starts without a save.
    const std::string path = dir.File("save" + std::to_string(base_us) + ".db");
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_ends[0]);
      // Does not return, so the child cannot go on into the parent's half of the test.
      WriteFramesUntilKilled(path, pipe_ends[1]);
    }
    ::close(pipe_ends[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    ::kill(child, SIGKILL);
    int status = 0;
    // Once the child is gone its end of the pipe is closed too, so the read below comes to an end.
    // The numbers already sent stay in the pipe.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::int32_t reported = LastReportedFrame(pipe_ends[0]);
    ::close(pipe_ends[0]);
    // If the child had ended by itself, the kill came too late and the round would test nothing;
    // the exit code says why it stopped.
    ASSERT_TRUE(WIFSIGNALED(status))
        << "the writer stopped by itself, code " << WEXITSTATUS(status);

    const std::unique_ptr<SqliteStore> store = OpenSave(path);
    ASSERT_NE(store, nullptr);
    // A save without this key gives 0, the same number as when no frame was reported.
    const std::int32_t frame = store->GetInt("frame");
    EXPECT_GE(frame, reported) << "a reported commit was lost";
    // The kill can land after a commit is saved but before its number is sent. With 41 reported,
    // the file may hold frame 41 or 42, and nothing else.
    EXPECT_LE(frame, reported + 1) << "more frames than were committed";
    // Killed before the first commit was saved, so no other key or record of that frame may be
    // there either.
    if (frame == 0) {
      EXPECT_TRUE(store->Keys().empty());
      EXPECT_EQ(store->GetRecord("record"), std::nullopt);
      continue;
    }
    const std::string text = std::to_string(frame);
    EXPECT_EQ(store->GetInt("a"), frame);
    EXPECT_EQ(store->GetString("b"), text);
    EXPECT_EQ(Bits(store->GetFloat("c")), Bits(static_cast<float>(frame)));
    // Compared inside EXPECT_TRUE to keep two texts of 1500 characters out of the failure message.
    EXPECT_TRUE(store->GetString("pad") == Pad(frame)) << "pad of another frame";
    EXPECT_EQ(store->GetRecord("record"), std::optional<std::string>(text));
  }
}

}  // namespace
}  // namespace dulcora
