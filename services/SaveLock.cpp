#include "services/SaveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace dulcora {

std::unique_ptr<SaveLock> SaveLock::Acquire(const std::string& savePath, std::string& error,
                                            bool& inUse) {
  inUse = false;
  const std::string lockPath = savePath + ".lock";
  // A lock file of its own: the save may not exist yet, and it is replaced
  // whole when it is first made, which would leave a lock on it behind.
  bool created = true;
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
  }
  if (fd < 0) {
    error = "cannot lock save '" + savePath + "': " +
            std::generic_category().message(errno) + " (" + lockPath + ")";
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int code = errno;
    ::close(fd);
    inUse = code == EWOULDBLOCK;
    error = code == EWOULDBLOCK
                ? "the save '" + savePath + "' is in use by another Dulcora game; stop that one first"
                : "cannot lock save '" + savePath + "': " + std::generic_category().message(code);
    return nullptr;
  }
  return std::make_unique<SaveLock>(fd, lockPath, created);
}

void SaveLock::Abandon() {
  if (created_) ::unlink(lockPath_.c_str());
  created_ = false;
}

SaveLock::~SaveLock() {
  ::close(fd_);
}

}  // namespace dulcora
