#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "services/SqliteStore.h"

namespace dulcora {
namespace {

// A directory of its own for a benchmark's files, removed afterwards.
struct BenchDir {
  explicit BenchDir(const std::filesystem::path& parent) {
    std::string dir = (parent / "dulcora-bench-XXXXXX").string();
    if (::mkdtemp(dir.data()) != nullptr) path = dir;
  }
  ~BenchDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;  // empty when it could not be made
};

// The writes of one commit straight to SQLite, with the store's table shape,
// journal, sync level and prepared statement, in one transaction.
class PlainSqlite {
 public:
  explicit PlainSqlite(const std::string& file) {
    ok_ = sqlite3_open(file.c_str(), &db_) == SQLITE_OK &&
          sqlite3_exec(db_,
                       "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                       "CREATE TABLE save_values(key BLOB PRIMARY KEY NOT NULL, kind INTEGER "
                       "NOT NULL, value NOT NULL) WITHOUT ROWID;",
                       nullptr, nullptr, nullptr) == SQLITE_OK &&
          sqlite3_prepare_v2(db_,
                             "INSERT OR REPLACE INTO save_values(key, kind, value) VALUES (?1, "
                             "?2, ?3)",
                             -1, &put_, nullptr) == SQLITE_OK;
  }
  ~PlainSqlite() {
    sqlite3_finalize(put_);
    sqlite3_close(db_);
  }
  PlainSqlite(const PlainSqlite&) = delete;
  PlainSqlite& operator=(const PlainSqlite&) = delete;
  const char* error() const { return ok_ ? nullptr : db_ != nullptr ? sqlite3_errmsg(db_) : "cannot open SQLite"; }
  void Commit(const std::vector<std::string>& keys, std::int32_t round) {
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    for (const std::string& key : keys) {
      sqlite3_bind_blob(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_int(put_, 2, 0);
      sqlite3_bind_int(put_, 3, round);
      sqlite3_step(put_);
      sqlite3_reset(put_);
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  bool ok_ = false;
};

std::vector<std::string> CommitKeys(std::int64_t count) {
  std::vector<std::string> keys;
  for (std::int64_t i = 0; i < count; ++i) keys.push_back("progress.key" + std::to_string(i));
  return keys;
}

// One host frame's commit carrying state.range(0) changed values.
void BM_SqliteStoreCommit(benchmark::State& state) {
  const BenchDir dir(std::filesystem::temp_directory_path());
  if (dir.path.empty()) {
    state.SkipWithError("cannot make a temp directory");
    return;
  }
  std::string error;
  std::unique_ptr<SqliteStore> store = SqliteStore::Open(dir.path + "/save.db", error);
  if (store == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::vector<std::string> keys = CommitKeys(state.range(0));
  std::int32_t round = 0;
  for (auto _ : state) {
    ++round;  // a new value each frame, so every Set is a real write
    for (const std::string& key : keys) store->SetInt(key, round);
    store->Commit();
  }
  if (!store->LastError().empty()) state.SkipWithError(store->LastError().c_str());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SqliteStoreCommit)->Arg(1)->Arg(10)->Arg(100);

// The floor for the store: the same writes straight to SQLite.
void BM_PlainSqliteCommit(benchmark::State& state) {
  const BenchDir dir(std::filesystem::temp_directory_path());
  if (dir.path.empty()) {
    state.SkipWithError("cannot make a temp directory");
    return;
  }
  PlainSqlite plain(dir.path + "/plain.db");
  if (plain.error() != nullptr) {
    state.SkipWithError(plain.error());
    return;
  }
  const std::vector<std::string> keys = CommitKeys(state.range(0));
  std::int32_t round = 0;
  for (auto _ : state) plain.Commit(keys, ++round);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainSqliteCommit)->Arg(1)->Arg(10)->Arg(100);

// The store against plain SQLite without the disk's noise: both files in
// memory (/dev/shm where there is one), one commit of each in turn, the
// order swapped every round, and the medians compared. `ratio` is the
// store's median over plain SQLite's.
void BM_StoreAgainstPlainSqlite(benchmark::State& state) {
  std::error_code ec;
  const std::filesystem::path memory = "/dev/shm";
  const BenchDir dir(std::filesystem::is_directory(memory, ec)
                         ? memory
                         : std::filesystem::temp_directory_path());
  if (dir.path.empty()) {
    state.SkipWithError("cannot make a directory for the files");
    return;
  }
  std::string error;
  std::unique_ptr<SqliteStore> store = SqliteStore::Open(dir.path + "/save.db", error);
  if (store == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  PlainSqlite plain(dir.path + "/plain.db");
  if (plain.error() != nullptr) {
    state.SkipWithError(plain.error());
    return;
  }
  const std::vector<std::string> keys = CommitKeys(state.range(0));
  using Clock = std::chrono::steady_clock;
  std::vector<double> storeTimes, plainTimes;
  std::int32_t round = 0;
  auto timeStore = [&] {
    const auto t0 = Clock::now();
    for (const std::string& key : keys) store->SetInt(key, round);
    store->Commit();
    storeTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  };
  auto timePlain = [&] {
    const auto t0 = Clock::now();
    plain.Commit(keys, round);
    plainTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  };
  for (auto _ : state) {
    ++round;  // a new value each round, so every write is a real one
    if (round % 2 == 0) {
      timeStore();
      timePlain();
    } else {
      timePlain();
      timeStore();
    }
  }
  if (!store->LastError().empty()) state.SkipWithError(store->LastError().c_str());
  auto median = [](std::vector<double>& v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double storeUs = median(storeTimes), plainUs = median(plainTimes);
  state.counters["store_us"] = storeUs;
  state.counters["plain_us"] = plainUs;
  state.counters["ratio"] = plainUs > 0 ? storeUs / plainUs : 0.0;
}
BENCHMARK(BM_StoreAgainstPlainSqlite)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
}  // namespace dulcora
