/*
 * Adds a SQLite file system layer that can pretend the disk is full. Register wraps the default
 * VFS, and its functions pass their calls on to it; only Write looks at the g_full flag first. The
 * layer is registered on the first call to Name, and a connection uses it only when opened with
 * that name. The flag is shared by the whole process, so it affects every file opened through the
 * layer, including those already open.
 */
#include "services/SqliteFaultVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace dulcora {
namespace {

// Atomic because connections on other threads may be writing while the flag is switched.
std::atomic<bool> g_full{false};

// Our file comes first, the machine's file system's own file right after it.
struct FaultFile {
  // Must stay the first member: SQLite knows only a sqlite3_file pointer, which Inner and Open
  // cast back to FaultFile.
  sqlite3_file base;
  // Points into the same block of memory, just past this struct, so it is never freed on its own.
  sqlite3_file* real;
};

// The wrapped VFS has to be given its own pointer, not ours, since its functions may read their
// own fields from it.
sqlite3_vfs* Real(sqlite3_vfs* vfs) {
  return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

sqlite3_file* Inner(sqlite3_file* file) {
  return reinterpret_cast<FaultFile*>(file)->real;
}

// Closes the wrapped file only; the memory of both belongs to SQLite.
int Close(sqlite3_file* f) {
  return Inner(f)->pMethods->xClose(Inner(f));
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return Inner(f)->pMethods->xRead(Inner(f), buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  // Refuses before any byte reaches the real file, and refuses overwrites as well as growth.
  // Database, journal and write-ahead log writes all come through here, while reads, truncation,
  // syncs and deletes carry on as usual.
  if (g_full) return SQLITE_FULL;
  return Inner(f)->pMethods->xWrite(Inner(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  return Inner(f)->pMethods->xTruncate(Inner(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  return Inner(f)->pMethods->xSync(Inner(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Inner(f)->pMethods->xFileSize(Inner(f), size);
}
int Lock(sqlite3_file* f, int level) {
  return Inner(f)->pMethods->xLock(Inner(f), level);
}
int Unlock(sqlite3_file* f, int level) {
  return Inner(f)->pMethods->xUnlock(Inner(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Inner(f)->pMethods->xCheckReservedLock(Inner(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Inner(f)->pMethods->xFileControl(Inner(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
  return Inner(f)->pMethods->xSectorSize(Inner(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
  return Inner(f)->pMethods->xDeviceCharacteristics(Inner(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Inner(f)->pMethods->xShmMap(Inner(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Inner(f)->pMethods->xShmLock(Inner(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
  Inner(f)->pMethods->xShmBarrier(Inner(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  return Inner(f)->pMethods->xShmUnmap(Inner(f), deleteFlag);
}
// Fetch and Unfetch are the version 3 methods, used for memory-mapped reads. The wrapped file must
// offer them too, because SQLite sees only the version in kMethods.
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return Inner(f)->pMethods->xFetch(Inner(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  return Inner(f)->pMethods->xUnfetch(Inner(f), offset, page);
}

// Version 3 of the methods: the write-ahead log needs the shared-memory ones.
const sqlite3_io_methods kMethods = {
    3,         Close,        Read,      Write,    Truncate,          Sync,
    FileSize,  Lock,         Unlock,    CheckReservedLock, FileControl, SectorSize,
    DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch,
    Unfetch,
};

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* wrapper = reinterpret_cast<FaultFile*>(file);
  // The wrapped file starts right after our struct, in the extra room Register asks for through
  // szOsFile.
  wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
  // Cleared first, so that if the wrapped open leaves its methods unset, SQLite sees none here
  // either and does not call Close.
  wrapper->base.pMethods = nullptr;
  const int rc = Real(vfs)->xOpen(Real(vfs), name, wrapper->real, flags, outFlags);
  // SQLite closes a file only when its methods are set, even after a failed open.
  if (wrapper->real->pMethods != nullptr) wrapper->base.pMethods = &kMethods;
  return rc;
}
int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  return Real(vfs)->xDelete(Real(vfs), name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return Real(vfs)->xAccess(Real(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return Real(vfs)->xFullPathname(Real(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) {
  return Real(vfs)->xDlOpen(Real(vfs), name);
}
void DlError(sqlite3_vfs* vfs, int size, char* out) {
  Real(vfs)->xDlError(Real(vfs), size, out);
}
// Returns a pointer to a function, the type SQLite prescribes for xDlSym.
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return Real(vfs)->xDlSym(Real(vfs), handle, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* handle) {
  Real(vfs)->xDlClose(Real(vfs), handle);
}
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
  return Real(vfs)->xRandomness(Real(vfs), size, out);
}
int Sleep(sqlite3_vfs* vfs, int micros) {
  return Real(vfs)->xSleep(Real(vfs), micros);
}
int CurrentTime(sqlite3_vfs* vfs, double* out) {
  return Real(vfs)->xCurrentTime(Real(vfs), out);
}
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
  return Real(vfs)->xGetLastError(Real(vfs), size, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return Real(vfs)->xCurrentTimeInt64(Real(vfs), out);
}

sqlite3_vfs* Register() {
  // Makes sure the built-in VFS is registered before the lookup; repeated calls do nothing.
  sqlite3_initialize();
  sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
  // Static because SQLite keeps this pointer in its list instead of copying the struct.
  static sqlite3_vfs vfs{};
  // Version 2 is what makes SQLite look at xCurrentTimeInt64.
  vfs.iVersion = 2;
  // SQLite allocates this many bytes per file, enough for both parts. With a 16-byte FaultFile and
  // a wrapped size of 120, it reserves 136 and the wrapped file begins at byte 16.
  vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + real->szOsFile;
  vfs.mxPathname = real->mxPathname;
  vfs.zName = "dulcora-faults";
  vfs.pAppData = real;
  vfs.xOpen = Open;
  vfs.xDelete = Delete;
  vfs.xAccess = Access;
  vfs.xFullPathname = FullPathname;
  vfs.xDlOpen = DlOpen;
  vfs.xDlError = DlError;
  vfs.xDlSym = DlSym;
  vfs.xDlClose = DlClose;
  vfs.xRandomness = Randomness;
  vfs.xSleep = Sleep;
  vfs.xCurrentTime = CurrentTime;
  vfs.xGetLastError = GetLastError;
  vfs.xCurrentTimeInt64 = CurrentTimeInt64;
  // The 0 leaves the default VFS in place, so connections opened without our name are unaffected.
  sqlite3_vfs_register(&vfs, 0);
  return &vfs;
}

}  // namespace

const char* SqliteFaultVfs::Name() {
  // Initialised once, even with several threads calling, so Register runs a single time.
  static sqlite3_vfs* const vfs = Register();
  return vfs->zName;
}

// Takes effect from the next Write and lasts until it is set back to false.
void SqliteFaultVfs::SetDiskFull(bool full) {
  g_full = full;
}

bool SqliteFaultVfs::DiskFull() {
  return g_full;
}

}  // namespace dulcora
