#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Localization.h"

namespace dulcora {

// The terms of one culture, from a JSON object of term key to text.
class LocaleTable final : public Localization {
 public:
  explicit LocaleTable(const std::map<std::string, std::string>& terms);

  // On failure returns nullopt and says why in `error`: the file, and the
  // line and column of a syntax error or the key whose value is not text.
  static std::optional<LocaleTable> Load(const std::string& path, std::string& error);

  std::string Term(std::string_view key) const override;
  std::size_t Size() const { return terms_.size(); }

 private:
  LocaleTable() = default;

  std::map<std::string, std::string, std::less<>> terms_;
};

}  // namespace dulcora
