#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace dulcora {

// The built client's files, and nothing else: a request names a regular file
// under the root (after resolving links), or nothing. No listings.
class StaticFiles {
 public:
  explicit StaticFiles(const std::filesystem::path& root);

  // Whether the root exists (the client has been built).
  bool available() const { return !root_.empty(); }
  const std::filesystem::path& root() const { return root_; }

  // The file that a request target ("/assets/app.js?v=1") names; "/" is the
  // index page. Empty for anything outside the root, hidden, missing or not
  // a regular file.
  std::optional<std::filesystem::path> Resolve(std::string_view target) const;

  static std::string_view ContentType(const std::filesystem::path& file);

 private:
  std::filesystem::path root_;  // canonical; empty when missing
};

}  // namespace dulcora
