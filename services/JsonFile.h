#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace dulcora {

// A JSON file read whole; on failure the error says where ("path:line:column").
class JsonFile {
 public:
  static std::optional<nlohmann::json> Read(const std::string& path, std::string& error);
};

}  // namespace dulcora
