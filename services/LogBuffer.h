#pragma once
#include <cstddef>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"

namespace dulcora {

// The host's log: keeps every line in memory, and optionally echoes each one
// to stderr and/or appends it to a file. A line may span several text lines;
// it stays one entry. Thread-safe.
class LogBuffer final : public Log {
 public:
  // A file that cannot be opened is reported as the first line of the log.
  explicit LogBuffer(bool echoToStderr = false, const std::string& filePath = {});

  void Write(std::string_view line) override;

  // Lines written since the previous call (all of them on the first).
  std::vector<std::string> TakeNew();
  // Every line written so far.
  std::vector<std::string> Lines() const;

  void SetEcho(bool echoToStderr);
  // Appends later lines to this file (created if missing), flushing each so a
  // crash loses nothing; an empty path stops file output. On failure returns
  // false, says why in `error`, and leaves file output off.
  bool SetFile(const std::string& path, std::string& error);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::size_t taken_ = 0;
  bool echo_ = false;
  std::ofstream file_;
};

}  // namespace dulcora
