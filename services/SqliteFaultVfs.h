#pragma once

namespace dulcora {

// An SQLite file system that passes everything to the machine's own, except
// that it can be told the disk is full: every write then fails as a full disk
// does (SQLITE_FULL) until it is told there is room again. The save runs on
// it, so the driver and the tests can show what the game does when a commit
// cannot be written, without filling a real disk.
class SqliteFaultVfs {
 public:
  // The file system's name for sqlite3_open_v2 or a "vfs=" URI parameter;
  // registered on the first call.
  static const char* Name();
  static void SetDiskFull(bool full);
  static bool DiskFull();
};

}  // namespace dulcora
