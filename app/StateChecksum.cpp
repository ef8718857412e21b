/*
 * Folds the saved state and the live scene into one 64-bit number. Of feeds the store's entries,
 * then the objects with their components, then the host's time into a running hash, and Text
 * prints the result. Every value goes in as text, so memory layout plays no part. The hash depends
 * on order, so equal states agree only if keys, objects and components are visited in the same
 * order.
 */
#include "app/StateChecksum.h"

#include <cstdio>

#include "host/GameObject.h"
#include "host/Host.h"
#include "platform/Store.h"
#include "host/JsonText.h"

namespace dulcora {
namespace {

// FNV-1a, 64 bits: small, and good enough to tell two states apart.
class Fnv {
 public:
  void Add(std::string_view text) {
    // Bytes are taken as unsigned: a negative char would sign-extend and flip the upper bits of
    // the hash too.
    for (const unsigned char c : text) {
      hash_ ^= c;
      hash_ *= 0x100000001b3ull;
    }
    hash_ ^= 0xff;  // ends the piece, so "ab"+"c" differs from "a"+"bc"
    hash_ *= 0x100000001b3ull;
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};


}  // namespace

std::uint64_t StateChecksum::Of(const Host& host, const Store& store) {
  Fnv fnv;
  for (const std::string& key : store.Keys()) {
    StoreKind kind{};
    if (!store.KindOf(key, kind)) continue;
    fnv.Add(key);
    switch (kind) {
      case StoreKind::Int:
        fnv.Add(std::to_string(store.GetInt(key)));
        break;
      case StoreKind::Float:
        fnv.Add(JsonText::Dump(static_cast<double>(store.GetFloat(key))));
        break;
      case StoreKind::String:
        fnv.Add(store.GetString(key));
        break;
    }
  }
  const Scene& scene = host.scene();
  scene.ForEachObject([&](GameObject& o) {
    if (o.destroyed()) return true;
    fnv.Add(std::to_string(o.id()));
    fnv.Add(o.activeSelf() ? "1" : "0");
    fnv.Add(JsonText::Dump(FieldTraits<Vec3>::Get(o.position(), scene)));
    for (const auto& c : o.components()) {
      if (c->destroyed()) continue;
      fnv.Add(c->TypeName());
      fnv.Add(c->enabled() ? "1" : "0");
      fnv.Add(JsonText::Dump(FieldsToJson([&c](FieldVisitor& f) { c->Fields(f); }, scene)));
    }
    return true;
  });
  // Two runs with equal scenes at different times therefore get different checksums.
  fnv.Add(JsonText::Dump(host.time()));
  return fnv.value();
}

std::string StateChecksum::Text(std::uint64_t checksum) {
  // Sixteen digits and the terminating null; the format pads with zeros, so 255 gives
  // 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(checksum));
  return text;
}

}  // namespace dulcora
