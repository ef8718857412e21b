/*
 * Implements the parts of field reading, writing and remapping that need no template on the field
 * type, or that need GameObject complete. Each entry point builds a visitor and passes it to the
 * caller's field list, which hands back one type-erased handle per declared field. Errors travel
 * as strings, empty meaning success, and each level puts its field name or index in front.
 */
#include "host/Field.h"

#include <cstdio>
#include <set>

#include "host/GameObject.h"

namespace dulcora {

// Raw pointers in attachment order, without destroyed components; the object keeps ownership.
std::vector<Component*> ComponentsOf(GameObject& object) {
  std::vector<Component*> out;
  for (const auto& c : object.components())
    if (!c->destroyed()) out.push_back(c.get());
  return out;
}

GameObject* OwnerOf(Component* component) {
  return &component->gameObject();
}

// Matches components by their position in the two lists, so the copy must hold its components in
// the same order as the original: the one at index 2 maps to index 2 of the copy. An object the
// remap leaves alone, or a position the copy lacks, gives back the original component.
Component* RemapComponent(Component* component, const RefRemap& remap) {
  GameObject& from = component->gameObject();
  GameObject* to = remap(&from);
  if (to == nullptr || to == &from) return component;
  const auto& a = from.components();
  const auto& b = to->components();
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i].get() == component) return b[i].get();
  return component;
}

std::string DescribeJson(const Json& value) {
  // Tested before is_number, which is also true for integers.
  if (value.is_number_integer()) return "int " + value.dump();
  if (value.is_number()) return "number " + value.dump();
  // A string from a script or a page may hold bytes that are not UTF-8.
  if (value.is_string()) return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (value.is_boolean()) return "bool " + value.dump();
  return std::string(value.type_name());
}

std::string TypeMismatch(std::string_view expected, const Json& got) {
  return "expected " + std::string(expected) + ", got " + DescribeJson(got);
}

namespace {

class ToJsonVisitor final : public FieldVisitor {
 public:
  ToJsonVisitor(const FieldIo& io, Json& out) : io_(io), out_(out) {}
  void Visit(std::string_view name, FieldHandle& field) override {
    out_[std::string(name)] = field.Get(io_);
  }

 private:
  const FieldIo& io_;
  Json& out_;
};

class FromJsonVisitor final : public FieldVisitor {
 public:
  FromJsonVisitor(const FieldIo& io, const Json& in) : io_(io), in_(in) {}
  void Visit(std::string_view name, FieldHandle& field) override {
    // Records each declared name, present in the input or not, so that FieldsFromJson can tell
    // unknown keys from known ones.
    seen_.insert(std::string(name));
    // The first error wins, and fields visited after it are not written.
    if (!error_.empty()) return;
    auto it = in_.find(std::string(name));
    // A field missing from the input keeps its current value.
    if (it == in_.end()) return;
    if (std::string err = field.Set(*it, io_); !err.empty())
      error_ = std::string(name) + ": " + err;
  }
  std::string error_;
  std::set<std::string> seen_;

 private:
  const FieldIo& io_;
  const Json& in_;
};

class RemapVisitor final : public FieldVisitor {
 public:
  explicit RemapVisitor(const RefRemap& remap) : remap_(remap) {}
  void Visit(std::string_view, FieldHandle& field) override { field.Remap(remap_); }

 private:
  const RefRemap& remap_;
};

}  // namespace

Json FieldsToJson(const std::function<void(FieldVisitor&)>& fields, const FieldIo& io) {
  Json out = Json::object();
  ToJsonVisitor v(io, out);
  fields(v);
  return out;
}

// Writes straight into the visited fields, so those set before an error stay changed. A caller
// that needs all or nothing visits a copy, as the record traits do.
std::string FieldsFromJson(const std::function<void(FieldVisitor&)>& fields, const Json& value,
                           const FieldIo& io) {
  if (!value.is_object()) return TypeMismatch("object", value);
  FromJsonVisitor v(io, value);
  fields(v);
  if (!v.error_.empty()) return v.error_;
  // Runs after the declared fields are set, since only a full walk of the list fills seen_.
  for (auto it = value.begin(); it != value.end(); ++it)
    if (!v.seen_.contains(it.key())) return "unknown field " + it.key();
  return {};
}

void RemapFields(const std::function<void(FieldVisitor&)>& fields, const RefRemap& remap) {
  RemapVisitor v(remap);
  fields(v);
}

std::string FieldTraits<std::int32_t>::Set(std::int32_t& v, const Json& j, const FieldIo&) {
  if (j.is_number_integer()) {
    const auto x = j.get<long long>();
    if (x < INT32_MIN || x > INT32_MAX) return "int out of range: " + j.dump();
    v = static_cast<std::int32_t>(x);
    return {};
  }
  // A float without a fraction counts as an int: 3.0 stores 3, while 3.5 falls through to the
  // mismatch.
  if (j.is_number_float()) {
    const double d = j.get<double>();
    if (d == static_cast<double>(static_cast<long long>(d)) && d >= INT32_MIN && d <= INT32_MAX) {
      v = static_cast<std::int32_t>(d);
      return {};
    }
  }
  return TypeMismatch("int", j);
}

namespace {
// May leave out partly filled on failure, so callers pass a local array and assign the field only
// on success.
template <std::size_t N>
std::string FloatsFromJson(const Json& j, float (&out)[N], std::string_view what) {
  if (j.is_array() && j.size() == N) {
    for (std::size_t i = 0; i < N; ++i) {
      if (!j[i].is_number()) return TypeMismatch(what, j);
      out[i] = static_cast<float>(j[i].get<double>());
    }
    return {};
  }
  return TypeMismatch(what, j);
}
}  // namespace

Json FieldTraits<Vec2>::Get(const Vec2& v, const FieldIo&) {
  return Json::array({static_cast<double>(v.x), static_cast<double>(v.y)});
}
std::string FieldTraits<Vec2>::Set(Vec2& v, const Json& j, const FieldIo&) {
  float f[2];
  if (std::string err = FloatsFromJson(j, f, "[x, y]"); !err.empty()) return err;
  v = {f[0], f[1]};
  return {};
}

Json FieldTraits<Vec3>::Get(const Vec3& v, const FieldIo&) {
  return Json::array(
      {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)});
}
std::string FieldTraits<Vec3>::Set(Vec3& v, const Json& j, const FieldIo&) {
  float f[3];
  if (std::string err = FloatsFromJson(j, f, "[x, y, z]"); !err.empty()) return err;
  v = {f[0], f[1], f[2]};
  return {};
}

// Writes alpha even when opaque: 255, 128, 0, 255 becomes "#FF8000FF", nine characters plus the
// terminator.
Json FieldTraits<Color>::Get(const Color& v, const FieldIo&) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", v.r, v.g, v.b, v.a);
  return std::string(buf);
}
std::string FieldTraits<Color>::Set(Color& v, const Json& j, const FieldIo&) {
  if (!j.is_string()) return TypeMismatch("colour \"#RRGGBB[AA]\"", j);
  const std::string s = j.get<std::string>();
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
    return TypeMismatch("colour \"#RRGGBB[AA]\"", j);
  // Alpha starts at 255, so the seven-character form gives an opaque colour.
  unsigned bytes[4] = {0, 0, 0, 255};
  // Length 7 gives i = 0 to 2 and length 9 gives i = 0 to 3, one turn per pair of digits after the
  // '#'.
  for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    const std::string part = s.substr(1 + i * 2, 2);
    char* end = nullptr;
    const unsigned long x = std::strtoul(part.c_str(), &end, 16);
    // Parsing must consume both characters; "1G" stops after one and is rejected.
    if (end != part.c_str() + 2) return TypeMismatch("colour \"#RRGGBB[AA]\"", j);
    bytes[i] = static_cast<unsigned>(x);
  }
  v = {static_cast<std::uint8_t>(bytes[0]), static_cast<std::uint8_t>(bytes[1]),
       static_cast<std::uint8_t>(bytes[2]), static_cast<std::uint8_t>(bytes[3])};
  return {};
}

Json FieldTraits<ObjectRef>::Get(const ObjectRef& v, const FieldIo& io) {
  if (!v) return nullptr;
  return io.PathOf(*v);
}
// JSON null clears the reference. A path that resolves to nothing is an error and leaves the old
// reference in place.
std::string FieldTraits<ObjectRef>::Set(ObjectRef& v, const Json& j, const FieldIo& io) {
  if (j.is_null()) {
    v = nullptr;
    return {};
  }
  if (!j.is_string()) return TypeMismatch("object path", j);
  GameObject* o = io.Resolve(j.get<std::string>());
  if (o == nullptr) return "no object at " + j.get<std::string>();
  v = o;
  return {};
}
// An empty reference is skipped, so the remap function is not called with null from here.
void FieldTraits<ObjectRef>::Remap(ObjectRef& v, const RefRemap& remap) {
  if (GameObject* o = v.get()) v = remap(o);
}

}  // namespace dulcora
