#include "services/JsonFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/JsonText.h"

namespace dulcora {

std::optional<nlohmann::json> JsonFile::Read(const std::string& path, std::string& error) {
  std::error_code ec;
  std::ifstream in;
  if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  std::size_t stop = 0;
  std::string reason;
  auto parsed = JsonText::Parse(text, stop, reason);
  if (!parsed) error = path + ":" + JsonText::Place(text, stop) + ": " + reason;
  return parsed;
}

}  // namespace dulcora
