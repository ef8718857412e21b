#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/HostRecords.h"
#include "platform/Store.h"
#include "services/MemoryStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dulcora {

// The saved-state store on an SQLite file. The whole save is read at open and
// served from memory; each Set updates that view at once and marks the key,
// and Commit writes every marked key and record in one transaction. The file
// runs in write-ahead-log mode, so a killed process keeps every commit that
// returned and never leaves half of one.
class SqliteStore final : public Store, public HostRecords {
 private:
  struct Token {};
  using DbHandle = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
  using StatementHandle = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;
  // The read-write connection and the statements each commit reuses.
  struct Connection {
    DbHandle db;
    StatementHandle begin;
    StatementHandle commit;
    StatementHandle rollback;
    StatementHandle put_value;
    StatementHandle put_record;
  };

 public:
  // Opens the save at path, or makes a new one when the file is missing or
  // empty (its directory must exist). Anything else that is not a sound save
  // of ours (unreadable, not SQLite, corrupt, another program's database, a
  // newer format) yields nullptr and a reason in error, and the file is left
  // exactly as it was.
  static std::unique_ptr<SqliteStore> Open(const std::string& path, std::string& error);

  SqliteStore(Token, std::string path, MemoryStore values, Connection connection);
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;
  // Commits what is pending, then closes the file.
  ~SqliteStore() override;

  void SetInt(std::string_view key, std::int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const override;
  float GetFloat(std::string_view key, float fallback = 0.0f) const override;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const override;
  bool HasKey(std::string_view key) const override;
  bool KindOf(std::string_view key, StoreKind& kind) const override;
  std::vector<std::string> Keys() const override;
  // Never throws. On failure (disk full, I/O error) the writes stay pending
  // for the next Commit and LastError() says why.
  void Commit() override;

  void SetRecord(std::string_view name, std::string_view text) override;
  std::optional<std::string> GetRecord(std::string_view name) const override;

  // Writes the whole save, as committed (pending writes are committed
  // first), to a new file that must not exist yet, through this store's own
  // connection. False with the reason; a half-written copy is removed.
  bool CopyTo(const std::string& file, std::string& error);

  // Why the latest Commit failed; empty once a commit succeeds.
  std::string LastError() const { return last_error_; }
  // Whether that failure was a full disk.
  bool DiskFull() const { return disk_full_; }
  const std::string& Path() const { return path_; }

 private:
  static std::optional<Connection> Connect(const std::string& file, std::string& why);
  bool WritePending();
  bool Run(sqlite3_stmt* statement);
  bool Abandon();

  std::string path_;
  MemoryStore values_;
  // The view's entries changed since the last commit, as they came (a key
  // may come more than once): no copy of the key, no allocation once the
  // vector has grown. Written in key order, which also keeps the table's
  // pages in order.
  std::vector<const MemoryStore::Entry*> pending_keys_;
  std::set<std::string, std::less<>> pending_records_;
  Connection connection_;
  std::string last_error_;
  bool disk_full_ = false;
};

}  // namespace dulcora
