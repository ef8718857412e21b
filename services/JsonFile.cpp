/*
 * Reads a whole file into memory and parses it as JSON, turning both I/O failures and syntax
 * errors into nullopt plus a message. The parser's byte offset is converted to a line and column
 * by scanning the text.
 */
#include "services/JsonFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace dulcora {

std::optional<nlohmann::json> JsonFile::Read(const std::string& path, std::string& error) {
  using nlohmann::json;
  std::error_code ec;
  std::ifstream in;
  // The error_code overload reports a missing path without throwing. Binary mode keeps the bytes
  // as stored, so offsets match the file.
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
  try {
    return json::parse(text);
  } catch (const json::parse_error& e) {
    // e.byte is the 1-based offset of the character where parsing stopped.
    const std::size_t stop = std::min<std::size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < stop; ++i) {
      if (text[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    }
    // The library's own prefix, up to the first ": ", is dropped.
    const std::string what = e.what();
    const std::size_t reason = what.find(": ");
    error = path + ":" + std::to_string(line) + ":" + std::to_string(stop - lineStart + 1) + ": " +
            (reason == std::string::npos ? what : what.substr(reason + 2));
    return std::nullopt;
  }
}


}  // namespace dulcora
