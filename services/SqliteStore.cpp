#include "services/SqliteStore.h"

#include "services/SqliteFaultVfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>
#include "host/BitCast.h"

namespace dulcora {
namespace {

namespace fs = std::filesystem;

using Db = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// The meta row that tells our saves from any other SQLite file. A later game
// that changes the tables raises the version, and this one then refuses the
// file instead of misreading it.
constexpr std::string_view kFormatMarker = "dulcora-save";
constexpr std::int64_t kFormatVersion = 1;

// Kinds as written in the file; fixed here so reordering StoreKind cannot
// change what old saves mean.
constexpr int kIntCode = 0;
constexpr int kFloatCode = 1;
constexpr int kStringCode = 2;

constexpr int kBusyTimeoutMs = 2000;

std::string ErrnoText(int code) {
  return std::generic_category().message(code);
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path result = file;
  result += std::string(suffix);
  return result;
}

// An SQLite URI for the file, so the open mode and flags travel with the
// name and no byte of the path is taken for URI syntax.
std::string FileUri(const fs::path& absolute, std::string_view query) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : absolute.native()) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || byte == '/' || byte == '-' || byte == '.' ||
                       byte == '_' || byte == '~';
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    }
  }
  uri += '?';
  uri += query;
  return uri;
}

Db OpenDb(const fs::path& file, std::string_view query, int flags, std::string& why) {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(FileUri(file, query).c_str(), &raw, flags | SQLITE_OPEN_URI, nullptr);
  Db db(raw, &sqlite3_close);
  if (rc != SQLITE_OK) {
    why = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    const int system_error = raw != nullptr ? sqlite3_system_errno(raw) : 0;
    if (system_error != 0) why += " (" + ErrnoText(system_error) + ")";
    return Db(nullptr, &sqlite3_close);
  }
  sqlite3_extended_result_codes(raw, 1);
  return db;
}

Statement Prepare(sqlite3* db, std::string_view sql, unsigned flags = 0) {
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &raw, nullptr);
  return Statement(raw, &sqlite3_finalize);
}

bool Exec(sqlite3* db, const std::string& sql, std::string& why) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  why = message != nullptr ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

// What the latest failure on db means for someone looking at a save file.
std::string Explain(sqlite3* db) {
  switch (sqlite3_errcode(db) & 0xFF) {
    case SQLITE_NOTADB:
      return "it is not an SQLite database";
    case SQLITE_CORRUPT:
      return std::string("the file is corrupt (") + sqlite3_errmsg(db) + ")";
    default:
      return sqlite3_errmsg(db);
  }
}

bool HoldsBytes(sqlite3_stmt* row, int column) {
  const int type = sqlite3_column_type(row, column);
  return type == SQLITE_BLOB || type == SQLITE_TEXT;
}

std::string ColumnBytes(sqlite3_stmt* row, int column) {
  const void* data = sqlite3_column_blob(row, column);
  const int size = sqlite3_column_bytes(row, column);
  return data != nullptr ? std::string(static_cast<const char*>(data), size) : std::string();
}

void BindBytes(sqlite3_stmt* statement, int index, std::string_view bytes) {
  // A null pointer would bind SQL NULL; an empty key or text is a zero-length blob.
  sqlite3_bind_blob64(statement, index, bytes.empty() ? "" : bytes.data(), bytes.size(),
                      SQLITE_STATIC);
}

bool CheckIntact(sqlite3* db, std::string& why) {
  const Statement check = Prepare(db, "PRAGMA quick_check");
  if (check == nullptr) {
    why = Explain(db);
    return false;
  }
  std::string verdict;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
    if (verdict.empty()) verdict = ColumnBytes(check.get(), 0);
  }
  if (rc != SQLITE_DONE) {
    why = Explain(db);
    return false;
  }
  if (verdict != "ok") {
    why = "the file is corrupt (" + verdict + ")";
    return false;
  }
  return true;
}

bool CheckOurs(sqlite3* db, std::string& why) {
  const std::string not_ours = "it is an SQLite database but not a Dulcora save";
  const Statement has_meta =
      Prepare(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'save_meta'");
  if (has_meta == nullptr || sqlite3_step(has_meta.get()) != SQLITE_ROW) {
    why = Explain(db);
    return false;
  }
  if (sqlite3_column_int64(has_meta.get(), 0) == 0) {
    why = not_ours;
    return false;
  }
  // Another program's table of the same name fails here, on its columns.
  const Statement meta =
      Prepare(db, "SELECT name, value FROM save_meta WHERE name IN ('format', 'version')");
  if (meta == nullptr) {
    why = not_ours;
    return false;
  }
  std::string format;
  std::optional<std::int64_t> version;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(meta.get())) == SQLITE_ROW) {
    const std::string name = ColumnBytes(meta.get(), 0);
    if (name == "format" && HoldsBytes(meta.get(), 1)) format = ColumnBytes(meta.get(), 1);
    if (name == "version" && sqlite3_column_type(meta.get(), 1) == SQLITE_INTEGER) {
      version = sqlite3_column_int64(meta.get(), 1);
    }
  }
  if (rc != SQLITE_DONE) {
    why = Explain(db);
    return false;
  }
  if (format != kFormatMarker) {
    why = not_ours;
    return false;
  }
  if (!version.has_value() || *version < 1) {
    why = "the save has no valid format version";
    return false;
  }
  if (*version > kFormatVersion) {
    why = "it was written by a newer version of the game (save format " + std::to_string(*version) +
          ", this build reads " + std::to_string(kFormatVersion) + ")";
    return false;
  }
  return true;
}

// Reads one value row into the store; false when the row is not one we write.
bool LoadValue(sqlite3_stmt* row, MemoryStore& into) {
  if (!HoldsBytes(row, 0) || sqlite3_column_type(row, 1) != SQLITE_INTEGER) return false;
  const std::string key = ColumnBytes(row, 0);
  const std::int64_t kind = sqlite3_column_int64(row, 1);
  const bool integer = sqlite3_column_type(row, 2) == SQLITE_INTEGER;
  const std::int64_t number = integer ? sqlite3_column_int64(row, 2) : 0;
  if (kind == kIntCode && integer && number >= std::numeric_limits<std::int32_t>::min() &&
      number <= std::numeric_limits<std::int32_t>::max()) {
    into.SetInt(key, static_cast<std::int32_t>(number));
    return true;
  }
  if (kind == kFloatCode && integer && number >= 0 &&
      number <= std::numeric_limits<std::uint32_t>::max()) {
    into.SetFloat(key, BitCast<float>(static_cast<std::uint32_t>(number)));
    return true;
  }
  if (kind == kStringCode && HoldsBytes(row, 2)) {
    into.SetString(key, ColumnBytes(row, 2));
    return true;
  }
  return false;
}

bool LoadAll(sqlite3* db, MemoryStore& into, std::string& why) {
  const Statement values = Prepare(db, "SELECT key, kind, value FROM save_values");
  const Statement records = Prepare(db, "SELECT name, text FROM save_records");
  if (values == nullptr || records == nullptr) {
    why = std::string("the save is damaged (") + sqlite3_errmsg(db) + ")";
    return false;
  }
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(values.get())) == SQLITE_ROW) {
    if (!LoadValue(values.get(), into)) {
      why = "the save is damaged (a stored value has a form this game never writes)";
      return false;
    }
  }
  if (rc != SQLITE_DONE) {
    why = Explain(db);
    return false;
  }
  while ((rc = sqlite3_step(records.get())) == SQLITE_ROW) {
    if (!HoldsBytes(records.get(), 0) || !HoldsBytes(records.get(), 1)) {
      why = "the save is damaged (a stored record has a form this game never writes)";
      return false;
    }
    into.SetRecord(ColumnBytes(records.get(), 0), ColumnBytes(records.get(), 1));
  }
  if (rc != SQLITE_DONE) {
    why = Explain(db);
    return false;
  }
  return true;
}

// Validates and reads a save without writing to it.
bool ReadSave(const fs::path& file, MemoryStore& into, std::string& why) {
  // With no log beside it the file alone is the whole database, and opening
  // it immutable keeps SQLite from leaving -wal and -shm files next to a
  // WAL-mode database that may be someone else's. A log means a save whose
  // writer was killed: it must be read, and SQLite reuses the files it finds.
  std::error_code ec;
  const bool has_log = fs::exists(WithSuffix(file, "-wal"), ec);
  const Db db =
      OpenDb(file, has_log ? "mode=ro" : "mode=ro&immutable=1", SQLITE_OPEN_READONLY, why);
  if (db == nullptr) return false;
  return CheckIntact(db.get(), why) && CheckOurs(db.get(), why) && LoadAll(db.get(), into, why);
}

void RemoveWithJournals(const fs::path& file, bool main_too) {
  std::error_code ec;
  if (main_too) fs::remove(file, ec);
  for (const std::string_view suffix : {"-wal", "-shm", "-journal"}) {
    fs::remove(WithSuffix(file, suffix), ec);
  }
}

void SyncDirectory(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Builds the new save beside its place and renames it in, so a crash at any
// moment leaves either no save or a whole one, never a half-made file that the
// next start would have to refuse as corrupt.
bool CreateSave(const fs::path& file, std::string& why) {
  const fs::path draft = WithSuffix(file, ".new");
  RemoveWithJournals(draft, true);  // left by a start killed while creating
  {
    Db db = OpenDb(draft, "mode=rwc", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why);
    if (db == nullptr) {
      why = "cannot create it (" + why + ")";
      return false;
    }
    const std::string schema =
        "BEGIN;"
        "CREATE TABLE save_meta(name TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE save_values(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
        " value NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE save_records(name BLOB PRIMARY KEY NOT NULL, text BLOB NOT NULL)"
        " WITHOUT ROWID;"
        "INSERT INTO save_meta(name, value) VALUES ('format', '" +
        std::string(kFormatMarker) + "'), ('version', " + std::to_string(kFormatVersion) +
        ");"
        "COMMIT;"
        "PRAGMA journal_mode=WAL;";
    const bool built = Exec(db.get(), schema, why);
    const bool closed = built && sqlite3_close(db.release()) == SQLITE_OK;
    if (!closed) {
      why = "cannot create it (" + why + ")";
      db.reset();
      RemoveWithJournals(draft, true);
      return false;
    }
  }
  // A log or journal beside a missing or empty file belongs to no database
  // (SQLite writes a database's first page before any log), and SQLite would
  // replay it onto the new save.
  RemoveWithJournals(file, false);
  if (std::rename(draft.c_str(), file.c_str()) != 0) {
    why = "cannot create it (" + ErrnoText(errno) + ")";
    RemoveWithJournals(draft, true);
    return false;
  }
  SyncDirectory(file.parent_path());
  return true;
}

// Checks what SQLite cannot say clearly (missing directory, unreadable file)
// and turns a missing or empty file into a new save.
bool PrepareFile(const fs::path& file, std::string& why) {
  std::error_code ec;
  const fs::path dir = file.parent_path();
  if (!fs::is_directory(dir, ec)) {
    why = fs::exists(dir, ec) ? "'" + dir.string() + "' is not a directory"
                              : "its directory '" + dir.string() + "' does not exist";
    return false;
  }
  const fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::none) {
    why = "it cannot be examined (" + ec.message() + ")";
    return false;
  }
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) {
      why = "it is not a regular file";
      return false;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      why = "it cannot be read (" + ErrnoText(errno) + ")";
      return false;
    }
    struct stat info {};
    const bool empty = ::fstat(fd, &info) == 0 && info.st_size == 0;
    ::close(fd);
    if (!empty) return true;
    if (::access(file.c_str(), W_OK) != 0) {
      why = "it cannot be written (" + ErrnoText(errno) + ")";
      return false;
    }
  }
  return CreateSave(file, why);
}

void MarkPending(std::set<std::string, std::less<>>& pending, std::string_view key) {
  if (pending.find(key) == pending.end()) pending.emplace(key);
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, std::string& error) {
  error.clear();
  if (path.empty()) {
    error = "cannot open save: no path given";
    return nullptr;
  }
  std::error_code ec;
  const fs::path file = fs::absolute(path, ec);
  std::string why;
  MemoryStore values;
  std::optional<Connection> connection;
  if (ec) {
    why = ec.message();
  } else if (PrepareFile(file, why) && ReadSave(file, values, why)) {
    connection = Connect(file.string(), why);
  }
  if (!connection.has_value()) {
    error = "cannot open save '" + path + "': " + why;
    return nullptr;
  }
  return std::make_unique<SqliteStore>(Token{}, path, std::move(values), std::move(*connection));
}

std::optional<SqliteStore::Connection> SqliteStore::Connect(const std::string& file,
                                                            std::string& why) {
  // The file system that can play a full disk for the driver and the tests.
  Db db = OpenDb(file, std::string("mode=rw&vfs=") + SqliteFaultVfs::Name(), SQLITE_OPEN_READWRITE,
                 why);
  if (db == nullptr) return std::nullopt;
  if (sqlite3_db_readonly(db.get(), "main") != 0) {
    why = "it cannot be written";
    return std::nullopt;
  }
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // The log makes each commit one append that either all lands or is ignored
  // when read back. NORMAL leaves out the fsync per commit: a killed process
  // loses nothing the OS already holds, and a frame's cost stays small.
  const Statement journal = Prepare(db.get(), "PRAGMA journal_mode=WAL");
  const bool wal = journal != nullptr && sqlite3_step(journal.get()) == SQLITE_ROW &&
                   ColumnBytes(journal.get(), 0) == "wal";
  if (!wal) {
    why = std::string("it cannot use a write-ahead log (") + sqlite3_errmsg(db.get()) + ")";
    return std::nullopt;
  }
  if (!Exec(db.get(), "PRAGMA synchronous=NORMAL", why)) return std::nullopt;

  sqlite3* const raw = db.get();
  const auto prepare = [raw](std::string_view sql) {
    return Prepare(raw, sql, SQLITE_PREPARE_PERSISTENT);
  };
  Connection connection{
      std::move(db),
      prepare("BEGIN IMMEDIATE"),
      prepare("COMMIT"),
      prepare("ROLLBACK"),
      prepare("INSERT OR REPLACE INTO save_values(key, kind, value) VALUES (?1, ?2, ?3)"),
      prepare("INSERT OR REPLACE INTO save_records(name, text) VALUES (?1, ?2)"),
  };
  if (connection.begin == nullptr || connection.commit == nullptr ||
      connection.rollback == nullptr || connection.put_value == nullptr ||
      connection.put_record == nullptr) {
    why = std::string("the save is damaged (") + sqlite3_errmsg(raw) + ")";
    return std::nullopt;
  }
  return connection;
}

SqliteStore::SqliteStore(Token, std::string path, MemoryStore values, Connection connection)
    : path_(std::move(path)), values_(std::move(values)), connection_(std::move(connection)) {}

SqliteStore::~SqliteStore() {
  Commit();
}

void SqliteStore::SetInt(std::string_view key, std::int32_t value) {
  if (const auto* entry =
          values_.Update(key, MemoryStore::Value(std::in_place_type<std::int32_t>, value)))
    pending_keys_.push_back(entry);
}

void SqliteStore::SetFloat(std::string_view key, float value) {
  if (const auto* entry = values_.Update(key, MemoryStore::Value(std::in_place_type<float>, value)))
    pending_keys_.push_back(entry);
}

void SqliteStore::SetString(std::string_view key, std::string_view value) {
  if (const auto* entry =
          values_.Update(key, MemoryStore::Value(std::in_place_type<std::string>, value)))
    pending_keys_.push_back(entry);
}

std::int32_t SqliteStore::GetInt(std::string_view key, std::int32_t fallback) const {
  return values_.GetInt(key, fallback);
}

float SqliteStore::GetFloat(std::string_view key, float fallback) const {
  return values_.GetFloat(key, fallback);
}

std::string SqliteStore::GetString(std::string_view key, std::string_view fallback) const {
  return values_.GetString(key, fallback);
}

bool SqliteStore::HasKey(std::string_view key) const {
  return values_.HasKey(key);
}

bool SqliteStore::KindOf(std::string_view key, StoreKind& kind) const {
  return values_.KindOf(key, kind);
}

std::vector<std::string> SqliteStore::Keys() const {
  return values_.Keys();
}

void SqliteStore::SetRecord(std::string_view name, std::string_view text) {
  if (values_.PutRecord(name, text)) MarkPending(pending_records_, name);
}

std::optional<std::string> SqliteStore::GetRecord(std::string_view name) const {
  return values_.GetRecord(name);
}

void SqliteStore::Commit() {
  if (pending_keys_.empty() && pending_records_.empty()) return;
  if (!WritePending()) return;
  pending_keys_.clear();
  pending_records_.clear();
  last_error_.clear();
  disk_full_ = false;
}

bool SqliteStore::WritePending() {
  if (!Run(connection_.begin.get())) return Abandon();
  // In key order, each key once (an entry is the same for the same key).
  std::sort(pending_keys_.begin(), pending_keys_.end(),
            [](const MemoryStore::Entry* a, const MemoryStore::Entry* b) {
              return a->first < b->first;
            });
  pending_keys_.erase(std::unique(pending_keys_.begin(), pending_keys_.end()), pending_keys_.end());
  sqlite3_stmt* const put_value = connection_.put_value.get();
  for (const MemoryStore::Entry* entry : pending_keys_) {
    const std::string& key = entry->first;
    const MemoryStore::Value& value = entry->second;
    BindBytes(put_value, 1, key);
    if (const std::int32_t* number = std::get_if<std::int32_t>(&value)) {
      sqlite3_bind_int(put_value, 2, kIntCode);
      sqlite3_bind_int64(put_value, 3, *number);
    } else if (const float* real = std::get_if<float>(&value)) {
      // The bits, not a REAL: SQLite stores a NaN as NULL, payload and all lost.
      sqlite3_bind_int(put_value, 2, kFloatCode);
      sqlite3_bind_int64(put_value, 3, BitCast<std::uint32_t>(*real));
    } else {
      sqlite3_bind_int(put_value, 2, kStringCode);
      BindBytes(put_value, 3, std::get<std::string>(value));
    }
    if (!Run(put_value)) return Abandon();
  }
  sqlite3_stmt* const put_record = connection_.put_record.get();
  for (const std::string& name : pending_records_) {
    BindBytes(put_record, 1, name);
    BindBytes(put_record, 2, *values_.FindRecord(name));
    if (!Run(put_record)) return Abandon();
  }
  return Run(connection_.commit.get()) || Abandon();
}

bool SqliteStore::Run(sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) {
    last_error_ = "saving to '" + path_ + "' failed: " + sqlite3_errmsg(connection_.db.get());
    disk_full_ = (rc & 0xFF) == SQLITE_FULL;
  }
  sqlite3_reset(statement);
  return rc == SQLITE_DONE;
}

bool SqliteStore::Abandon() {
  // SQLite rolls back by itself after some failures (a full disk, for one);
  // otherwise end the transaction here so the next commit starts clean.
  if (sqlite3_get_autocommit(connection_.db.get()) == 0) {
    sqlite3_step(connection_.rollback.get());
    sqlite3_reset(connection_.rollback.get());
  }
  return false;
}

bool SqliteStore::CopyTo(const std::string& file, std::string& error) {
  Commit();
  if (!last_error_.empty()) {
    error = last_error_;
    return false;
  }
  sqlite3* db = connection_.db.get();
  const Statement copy = Prepare(db, "VACUUM INTO ?1");
  if (!copy) {
    error = sqlite3_errmsg(db);
    return false;
  }
  sqlite3_bind_text(copy.get(), 1, file.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(copy.get()) != SQLITE_DONE) {
    error = "copying the save to '" + file + "' failed: " + sqlite3_errmsg(db);
    std::error_code ignored;
    fs::remove(file, ignored);
    return false;
  }
  return true;
}

}  // namespace dulcora
