#pragma once
#include <string>
#include <string_view>

namespace dulcora {

class Localization {
 public:
  virtual ~Localization() = default;
  // The translated text of a term key; the key itself when the term is missing.
  virtual std::string Term(std::string_view key) const = 0;
};

}  // namespace dulcora
