#pragma once
#include <memory>
#include <string>
#include <utility>

namespace dulcora {

// One writer per save: an exclusive advisory lock on "<save>.lock", held for
// the life of the object. A second game on the same save fails to take it and
// refuses to start, so a forgotten background run never writes over the
// player's progress. The lock goes with the process, so a killed game leaves
// nothing to clean up; the lock file itself stays and is reused.
class SaveLock {
 public:
  // The lock on the save at path, or nullptr and why: held by another run
  // (inUse), or the lock file cannot be made. The save itself is not touched.
  static std::unique_ptr<SaveLock> Acquire(const std::string& savePath, std::string& error,
                                           bool& inUse);

  SaveLock(int fd, std::string lockPath, bool created)
      : fd_(fd), lockPath_(std::move(lockPath)), created_(created) {}
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  ~SaveLock();

  // For a save that turned out not to open: a lock file that this lock made
  // is removed with it, so a refused file gets no new neighbour.
  void Abandon();

 private:
  int fd_;
  std::string lockPath_;
  bool created_;
};

}  // namespace dulcora
