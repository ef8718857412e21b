#include <benchmark/benchmark.h>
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

}  // namespace
}  // namespace dulcora
