/*
 * Collects log lines under one mutex and passes each on to stderr and a file when those are
 * enabled. Lines are not removed, so a single index marks how far the incremental reader has got.
 */
#include "services/LogBuffer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dulcora {

LogBuffer::LogBuffer(bool echoToStderr, const std::string& filePath) : echo_(echoToStderr) {
  std::string error;
  // SetFile releases the mutex before Write takes it; holding it across both would deadlock. The
  // echo flag is already set, so this line is echoed too.
  if (!SetFile(filePath, error)) Write("log: " + error);
}

void LogBuffer::Write(std::string_view line) {
  const std::lock_guard lock(mutex_);
  lines_.emplace_back(line);
  if (echo_) {
    // Written by length, since a string_view need not end in a null.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (file_.is_open()) {
    file_ << line << '\n';
    file_.flush();
  }
}

std::vector<std::string> LogBuffer::TakeNew() {
  const std::lock_guard lock(mutex_);
  // After 5 lines with 3 taken, this copies the last 2.
  std::vector<std::string> fresh(lines_.begin() + static_cast<std::ptrdiff_t>(taken_),
                                 lines_.end());
  taken_ = lines_.size();
  return fresh;
}

std::vector<std::string> LogBuffer::Lines() const {
  const std::lock_guard lock(mutex_);
  return lines_;
}

void LogBuffer::SetEcho(bool echoToStderr) {
  const std::lock_guard lock(mutex_);
  echo_ = echoToStderr;
}

bool LogBuffer::SetFile(const std::string& path, std::string& error) {
  const std::lock_guard lock(mutex_);
  file_.close();
  // Closing a stream that was not open sets its fail bit, so the state is cleared before reuse.
  file_.clear();
  if (path.empty()) return true;
  file_.open(path, std::ios::out | std::ios::app | std::ios::binary);
  if (!file_.is_open()) {
    error = "cannot append to " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace dulcora
