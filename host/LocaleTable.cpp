/*
 * Loads display texts from a JSON file holding one flat object of term key to string, and looks
 * them up by key. ReadJsonFile reports an unreadable file or bad syntax, and Load then checks the
 * shape of what was parsed. A single value that is not a string fails the whole load, so a caller
 * gets a full table or none.
 */
#include "host/LocaleTable.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

namespace dulcora {
namespace {

using nlohmann::json;

// Reads and parses a JSON file; on failure says where ("path:line:column").
std::optional<json> ReadJsonFile(const std::string& path, std::string& error) {
  std::error_code ec;
  std::ifstream in;
  // The error code overload reports a bad path without throwing, and a directory is turned away
  // before it is opened.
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
    // Line and column are counted from the stop offset: in "{\n  x}" the x is at offset 4 and its
    // line starts at 2, giving 2:3. Columns count bytes.
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < stop; ++i) {
      if (text[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    }
    const std::string what = e.what();
    // Cuts the library's prefix up to the first ": ", since its own position is already given in
    // ours.
    const std::size_t reason = what.find(": ");
    error = path + ":" + std::to_string(line) + ":" + std::to_string(stop - lineStart + 1) + ": " +
            (reason == std::string::npos ? what : what.substr(reason + 2));
    return std::nullopt;
  }
}

}  // namespace

LocaleTable::LocaleTable(const std::map<std::string, std::string>& terms)
    : terms_(terms.begin(), terms.end()) {}

std::optional<LocaleTable> LocaleTable::Load(const std::string& path, std::string& error) {
  const std::optional<json> file = ReadJsonFile(path, error);
  if (!file) return std::nullopt;
  if (!file->is_object()) {
    error = path + ": must hold a JSON object of term key to text, not " + file->type_name();
    return std::nullopt;
  }
  LocaleTable table;
  for (const auto& [key, value] : file->items()) {
    if (!value.is_string()) {
      error = path + ": term '" + key + "' must be a string, not " + value.type_name();
      return std::nullopt;
    }
    table.terms_.emplace(key, value.get<std::string>());
  }
  return table;
}

// An unknown key comes back as its own text, so a lookup has no failure to handle.
std::string LocaleTable::Term(std::string_view key) const {
  const auto found = terms_.find(key);
  return found != terms_.end() ? found->second : std::string(key);
}

}  // namespace dulcora
