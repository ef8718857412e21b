#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dulcora {

// The saved-state store: a persistent map from text keys to ints, floats or
// strings. A key holds one kind at a time; reading it as another kind, or
// reading an absent key, yields the default (0, 0.0f, "").
enum class StoreKind { Int, Float, String };

class Store {
 public:
  virtual ~Store() = default;
  virtual void SetInt(std::string_view key, std::int32_t value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const = 0;
  virtual float GetFloat(std::string_view key, float fallback = 0.0f) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view fallback = {}) const = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  // The kind of a present key; false when absent.
  virtual bool KindOf(std::string_view key, StoreKind& kind) const = 0;
  // Every key in ascending byte order (for dumps and tools).
  virtual std::vector<std::string> Keys() const = 0;
  // Makes every write since the last commit durable as one unit. The host
  // calls this once per frame; the game never does.
  virtual void Commit() = 0;
};

}  // namespace dulcora
