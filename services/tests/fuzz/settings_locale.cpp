// The settings file, a --set value and a locale table on any bytes: each is
// read or refused with the file and the place, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/JsonText.h"
#include "services/LocaleTable.h"
#include "services/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("dulcora-fuzz-" + std::to_string(::getpid()) +
                                                 ".json"))
          .string();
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
