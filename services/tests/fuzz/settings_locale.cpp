// The settings file, a --set value and a locale table on any bytes: each is
// read or refused with the file and the place, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/JsonText.h"
#include "services/LocaleTable.h"
#include "services/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // In memory where the machine offers it: a disk round trip per input
  // would be most of the time spent.
  static const std::string path = [] {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    const auto dir = std::filesystem::is_directory(shm, ec) ? shm
                                                            : std::filesystem::temp_directory_path();
    return (dir / ("dulcora-fuzz-" + std::to_string(::getpid()) + ".json")).string();
  }();
  static const bool cleaned = std::atexit([] { std::filesystem::remove(path); }) == 0;
  (void)cleaned;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string error;
  dulcora::Settings::Load(path, {}, error);
  dulcora::LocaleTable::Load(path, error);
  // The same bytes as the value of an override on the command line.
  dulcora::Settings::Load("", {"time.frameRate=" + bytes, "culture=" + bytes}, error);
  std::size_t stop = 0;
  dulcora::JsonText::Parse(bytes, stop, error);
  return 0;
}
