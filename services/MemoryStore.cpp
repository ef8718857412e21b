/*
 * Keeps typed values and named records in two separate maps, so a record name cannot clash with a
 * key or show up among the keys. The typed setters go through Put to Update, which compares before
 * it writes and so can tell a real change from a repeat. The getters go through Find and fall back
 * when the key is absent or holds another kind.
 */
#include "services/MemoryStore.h"

#include <utility>
#include "host/BitCast.h"

namespace dulcora {
namespace {

// The kind is compared first, so int 1 and float 1 differ and std::get below cannot throw. With
// plain ==, a stored NaN would count as changed on each write, because NaN is not equal to itself.
bool SameValue(const MemoryStore::Value& a, const MemoryStore::Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* left = std::get_if<float>(&a)) {
    return BitCast<std::uint32_t>(*left) == BitCast<std::uint32_t>(std::get<float>(b));
  }
  return a == b;
}

}  // namespace

void MemoryStore::SetInt(std::string_view key, std::int32_t value) {
  // Naming the alternative fixes the stored kind instead of leaving it to the variant's converting
  // constructor.
  Put(key, Value(std::in_place_type<std::int32_t>, value));
}

void MemoryStore::SetFloat(std::string_view key, float value) {
  Put(key, Value(std::in_place_type<float>, value));
}

void MemoryStore::SetString(std::string_view key, std::string_view value) {
  Put(key, Value(std::in_place_type<std::string>, value));
}

std::int32_t MemoryStore::GetInt(std::string_view key, std::int32_t fallback) const {
  const Value* value = Find(key);
  // get_if gives null for another kind, so a float under this key yields the fallback; nothing is
  // converted.
  const std::int32_t* held = value != nullptr ? std::get_if<std::int32_t>(value) : nullptr;
  return held != nullptr ? *held : fallback;
}

float MemoryStore::GetFloat(std::string_view key, float fallback) const {
  const Value* value = Find(key);
  const float* held = value != nullptr ? std::get_if<float>(value) : nullptr;
  return held != nullptr ? *held : fallback;
}

std::string MemoryStore::GetString(std::string_view key, std::string_view fallback) const {
  const Value* value = Find(key);
  const std::string* held = value != nullptr ? std::get_if<std::string>(value) : nullptr;
  return held != nullptr ? *held : std::string(fallback);
}

bool MemoryStore::HasKey(std::string_view key) const {
  return Find(key) != nullptr;
}

bool MemoryStore::KindOf(std::string_view key, StoreKind& kind) const {
  const Value* value = Find(key);
  // `kind` is left untouched when the key is absent.
  if (value == nullptr) return false;
  if (std::holds_alternative<std::int32_t>(*value)) {
    kind = StoreKind::Int;
  } else if (std::holds_alternative<float>(*value)) {
    kind = StoreKind::Float;
  } else {
    kind = StoreKind::String;
  }
  return true;
}

std::vector<std::string> MemoryStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (const auto& [key, value] : values_) keys.push_back(key);
  return keys;
}

void MemoryStore::SetRecord(std::string_view name, std::string_view text) {
  PutRecord(name, text);
}

std::optional<std::string> MemoryStore::GetRecord(std::string_view name) const {
  // The caller gets a copy, so later writes to the record do not affect it.
  const std::string* text = FindRecord(name);
  if (text == nullptr) return std::nullopt;
  return *text;
}

bool MemoryStore::Put(std::string_view key, Value value) {
  return Update(key, std::move(value)) != nullptr;
}

// A new key counts as a change even if its value is 0 or empty. The returned address is that of
// the map node, which inserting other keys does not move.
const MemoryStore::Entry* MemoryStore::Update(std::string_view key, Value value) {
  const auto found = values_.find(key);
  if (found == values_.end()) return &*values_.emplace(std::string(key), std::move(value)).first;
  // This check must come before the assignment, which moves from `value` and overwrites the old
  // one.
  if (SameValue(found->second, value)) return nullptr;
  found->second = std::move(value);
  return &*found;
}

const MemoryStore::Value* MemoryStore::Find(std::string_view key) const {
  const auto found = values_.find(key);
  return found != values_.end() ? &found->second : nullptr;
}

// Creating a record returns true even for empty text, so an empty record stays distinct from an
// absent one.
bool MemoryStore::PutRecord(std::string_view name, std::string_view text) {
  const auto found = records_.find(name);
  if (found == records_.end()) {
    records_.emplace(std::string(name), std::string(text));
    return true;
  }
  if (found->second == text) return false;
  found->second.assign(text);
  return true;
}

// The pointer refers to the stored text itself, so a later PutRecord under this name changes what
// it shows.
const std::string* MemoryStore::FindRecord(std::string_view name) const {
  const auto found = records_.find(name);
  return found != records_.end() ? &found->second : nullptr;
}

}  // namespace dulcora
