#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/HostRecords.h"
#include "platform/Store.h"

namespace dulcora {

// The saved-state store kept only in memory: what tests and tools run on, and
// the live view a file-backed store keeps of its save. Commit has nothing to do.
class MemoryStore final : public Store, public HostRecords {
 public:
  using Value = std::variant<std::int32_t, float, std::string>;

  void SetInt(std::string_view key, std::int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const override;
  float GetFloat(std::string_view key, float fallback = 0.0f) const override;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const override;
  bool HasKey(std::string_view key) const override;
  bool KindOf(std::string_view key, StoreKind& kind) const override;
  std::vector<std::string> Keys() const override;
  void Commit() override {}

  void SetRecord(std::string_view name, std::string_view text) override;
  std::optional<std::string> GetRecord(std::string_view name) const override;

  // Stores value under key, replacing whatever kind was there. Returns false
  // when the key already held exactly this value; floats compare by their
  // bits, so -0 replaces +0 and a NaN keeps its payload.
  bool Put(std::string_view key, Value value);
  // The same, answering with the stored entry when the value changed (else
  // nullptr). Keys are never removed, so the entry stays where it is as long
  // as the store does.
  using Entry = std::pair<const std::string, Value>;
  const Entry* Update(std::string_view key, Value value);
  // The value under key, or nullptr. Keys are never removed, so the pointer
  // stays valid as long as the store (the value itself may be replaced).
  const Value* Find(std::string_view key) const;
  // Like SetRecord; false when the record already held this text.
  bool PutRecord(std::string_view name, std::string_view text);
  const std::string* FindRecord(std::string_view name) const;

 private:
  // std::string orders by unsigned bytes, which is the order Keys() promises.
  std::map<std::string, Value, std::less<>> values_;
  std::map<std::string, std::string, std::less<>> records_;
};

}  // namespace dulcora
