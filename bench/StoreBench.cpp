#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "services/SqliteStore.h"

namespace dulcora {
namespace {

// One host frame's commit carrying state.range(0) changed values.
void BM_SqliteStoreCommit(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "dulcora-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("cannot make a temp directory");
    return;
  }
  std::string error;
  std::unique_ptr<SqliteStore> store = SqliteStore::Open(dir + "/save.db", error);
  if (store == nullptr) {
    state.SkipWithError(error.c_str());
  } else {
    std::vector<std::string> keys;
    for (int i = 0; i < state.range(0); ++i) keys.push_back("progress.key" + std::to_string(i));
    std::int32_t round = 0;
    for (auto _ : state) {
      ++round;  // a new value each frame, so every Set is a real write
      for (const std::string& key : keys) store->SetInt(key, round);
      store->Commit();
    }
    if (!store->LastError().empty()) state.SkipWithError(store->LastError().c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    store.reset();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SqliteStoreCommit)->Arg(1)->Arg(10)->Arg(100);

// The floor for the store: the same writes straight to SQLite, with the same
// table shape, journal, sync level and prepared statement, in one transaction.
void BM_PlainSqliteCommit(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "dulcora-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("cannot make a temp directory");
    return;
  }
  sqlite3* db = nullptr;
  sqlite3_stmt* put = nullptr;
  const bool ok =
      sqlite3_open((dir + "/plain.db").c_str(), &db) == SQLITE_OK &&
      sqlite3_exec(db,
                   "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                   "CREATE TABLE save_values(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
                   " value NOT NULL) WITHOUT ROWID;",
                   nullptr, nullptr, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO save_values(key, kind, value) VALUES (?1, ?2, ?3)",
                         -1, &put, nullptr) == SQLITE_OK;
  if (!ok) {
    state.SkipWithError(db != nullptr ? sqlite3_errmsg(db) : "cannot open SQLite");
  } else {
    std::vector<std::string> keys;
    for (int i = 0; i < state.range(0); ++i) keys.push_back("progress.key" + std::to_string(i));
    std::int32_t round = 0;
    for (auto _ : state) {
      ++round;
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      for (const std::string& key : keys) {
        sqlite3_bind_blob(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(put, 2, 0);
        sqlite3_bind_int(put, 3, round);
        sqlite3_step(put);
        sqlite3_reset(put);
      }
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
  }
  sqlite3_finalize(put);
  sqlite3_close(db);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_PlainSqliteCommit)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
}  // namespace dulcora
