/*
 * Builds a term table from a map or a JSON file and looks texts up by key. Loading is all or
 * nothing: one value that is not a string rejects the file.
 */
#include "services/LocaleTable.h"

#include "services/JsonFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

namespace dulcora {
namespace {

using nlohmann::json;


}  // namespace

// Copied element by element, because the member's comparator makes it a different map type.
LocaleTable::LocaleTable(const std::map<std::string, std::string>& terms)
    : terms_(terms.begin(), terms.end()) {}

std::optional<LocaleTable> LocaleTable::Load(const std::string& path, std::string& error) {
  // On failure the reader has already filled in `error`.
  const std::optional<json> file = JsonFile::Read(path, error);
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

std::string LocaleTable::Term(std::string_view key) const {
  // The transparent comparator lets a string_view be looked up without building a string. An
  // unknown key comes back as its own text.
  const auto found = terms_.find(key);
  return found != terms_.end() ? found->second : std::string(key);
}

}  // namespace dulcora
