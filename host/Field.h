/*
 * Lets code read, set, copy and remap the fields of a component or record without knowing their
 * types. A type's Fields list calls the visitor once per field; the visitor wraps the value in a
 * TypedField and passes it on as a FieldHandle, whose calls go to the FieldTraits of that value's
 * type. Containers and records apply the traits of their elements in turn, so nested values need
 * no extra code. FieldIo and RefRemap carry what only references need: paths and the mapping to
 * copies.
 */
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/Math.h"
#include "host/Ref.h"

namespace dulcora {

using Json = nlohmann::json;

// How references are written and read as object paths.
class FieldIo {
 public:
  virtual ~FieldIo() = default;
  virtual std::string PathOf(const GameObject& object) const = 0;
  // Null when no object is at the path; the reference traits turn that into an error.
  virtual GameObject* Resolve(std::string_view path) const = 0;
};

// Maps an object of a copied template to its copy (or returns it unchanged).
using RefRemap = std::function<GameObject*(GameObject*)>;

// One declared field, type-erased: read as JSON, set from JSON with a type
// check, copied from a field of the same type, references remapped.
class FieldHandle {
 public:
  virtual ~FieldHandle() = default;
  virtual Json Get(const FieldIo& io) const = 0;
  // Empty on success, else why the value does not fit.
  virtual std::string Set(const Json& value, const FieldIo& io) = 0;
  // There is no type check: both handles must refer to values of the same type.
  virtual void CopyFrom(const FieldHandle& other) = 0;
  virtual void Remap(const RefRemap& remap) = 0;
  // Copies the handle, not the value: the clone refers to the same field, which must outlive it.
  virtual std::unique_ptr<FieldHandle> Clone() const = 0;
  virtual const void* Address() const = 0;
};

// Declared ahead of its definition because the concept below names it.
class FieldVisitor;

// Satisfied by a type with a Fields member that accepts a visitor; this selects the record traits
// at the end.
template <class T>
concept FieldRecord = requires(T& t, FieldVisitor& v) {
  t.Fields(v);
};

// Left undefined for the general case, so declaring a field of an unsupported type fails to
// compile. A specialisation supplies Get, Set and Remap, and its Set changes the value only when
// it returns an empty string.
template <class T>
struct FieldTraits;

// Points at a field it does not own, so it is valid only while the object holding that field stays
// in place.
template <class T>
class TypedField final : public FieldHandle {
 public:
  explicit TypedField(T& value) : value_(&value) {}
  Json Get(const FieldIo& io) const override { return FieldTraits<T>::Get(*value_, io); }
  std::string Set(const Json& v, const FieldIo& io) override {
    return FieldTraits<T>::Set(*value_, v, io);
  }
  // Address drops the type, and the cast back to T is right only if the other handle was made for
  // a T as well.
  void CopyFrom(const FieldHandle& other) override {
    *value_ = *static_cast<const T*>(other.Address());
  }
  void Remap(const RefRemap& remap) override { FieldTraits<T>::Remap(*value_, remap); }
  std::unique_ptr<FieldHandle> Clone() const override {
    return std::make_unique<TypedField<T>>(*value_);
  }
  const void* Address() const override { return value_; }

 private:
  T* value_;
};

// A component (or record) lists its fields once, by name; loaders, cloning,
// the driver and the client all walk that one list.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  template <class T>
  void operator()(std::string_view name, T& value) {
    // The handle lives only for this call; a visitor that wants to keep it must Clone it.
    TypedField<T> field(value);
    Visit(name, field);
  }
  virtual void Visit(std::string_view name, FieldHandle& field) = 0;
};

// Helpers the templates below use, defined where GameObject is complete.
std::vector<Component*> ComponentsOf(GameObject& object);
GameObject* OwnerOf(Component* component);
// Gives the matching component on the copied object, or the same component when its object was not
// copied.
Component* RemapComponent(Component* component, const RefRemap& remap);
std::string DescribeJson(const Json& value);
Json FieldsToJson(const std::function<void(FieldVisitor&)>& fields, const FieldIo& io);
// Returns an empty string on success, else the first problem found; a key that no declared field
// uses is a problem too.
std::string FieldsFromJson(const std::function<void(FieldVisitor&)>& fields, const Json& value,
                           const FieldIo& io);
void RemapFields(const std::function<void(FieldVisitor&)>& fields, const RefRemap& remap);
std::string TypeMismatch(std::string_view expected, const Json& got);

template <>
struct FieldTraits<bool> {
  static Json Get(const bool& v, const FieldIo&) { return v; }
  static std::string Set(bool& v, const Json& j, const FieldIo&) {
    if (!j.is_boolean()) return TypeMismatch("bool", j);
    v = j.get<bool>();
    return {};
  }
  static void Remap(bool&, const RefRemap&) {}
};

template <>
struct FieldTraits<std::int32_t> {
  static Json Get(const std::int32_t& v, const FieldIo&) { return v; }
  static std::string Set(std::int32_t& v, const Json& j, const FieldIo&);
  static void Remap(std::int32_t&, const RefRemap&) {}
};

template <>
struct FieldTraits<float> {
  static Json Get(const float& v, const FieldIo&) { return static_cast<double>(v); }
  static std::string Set(float& v, const Json& j, const FieldIo&) {
    // Integers pass as well, so 2 in the input is read as 2.0f.
    if (!j.is_number()) return TypeMismatch("float", j);
    v = static_cast<float>(j.get<double>());
    return {};
  }
  static void Remap(float&, const RefRemap&) {}
};

template <>
struct FieldTraits<double> {
  static Json Get(const double& v, const FieldIo&) { return v; }
  static std::string Set(double& v, const Json& j, const FieldIo&) {
    if (!j.is_number()) return TypeMismatch("double", j);
    v = j.get<double>();
    return {};
  }
  static void Remap(double&, const RefRemap&) {}
};

template <>
struct FieldTraits<std::string> {
  static Json Get(const std::string& v, const FieldIo&) { return v; }
  static std::string Set(std::string& v, const Json& j, const FieldIo&) {
    if (!j.is_string()) return TypeMismatch("string", j);
    v = j.get<std::string>();
    return {};
  }
  static void Remap(std::string&, const RefRemap&) {}
};

template <>
struct FieldTraits<Vec2> {
  static Json Get(const Vec2& v, const FieldIo&);
  static std::string Set(Vec2& v, const Json& j, const FieldIo&);
  static void Remap(Vec2&, const RefRemap&) {}
};

template <>
struct FieldTraits<Vec3> {
  static Json Get(const Vec3& v, const FieldIo&);
  static std::string Set(Vec3& v, const Json& j, const FieldIo&);
  static void Remap(Vec3&, const RefRemap&) {}
};

template <>
struct FieldTraits<Color> {
  static Json Get(const Color& v, const FieldIo&);
  static std::string Set(Color& v, const Json& j, const FieldIo&);
  static void Remap(Color&, const RefRemap&) {}
};

template <>
struct FieldTraits<ObjectRef> {
  static Json Get(const ObjectRef& v, const FieldIo& io);
  static std::string Set(ObjectRef& v, const Json& j, const FieldIo& io);
  static void Remap(ObjectRef& v, const RefRemap& remap);
};

// A component reference is stored as the path of its owning object, without the component type.
// With two matching components on one object, a reference to the second therefore reads back as
// the first.
template <class T>
struct FieldTraits<Ref<T>> {
  static Json Get(const Ref<T>& v, const FieldIo& io) {
    ObjectRef o;
    // An empty reference leaves o empty, which is written as null.
    if (v) o = OwnerOf(v.getBase());
    return FieldTraits<ObjectRef>::Get(o, io);
  }
  static std::string Set(Ref<T>& v, const Json& j, const FieldIo& io) {
    if (j.is_null()) {
      v = nullptr;
      return {};
    }
    ObjectRef o;
    if (std::string err = FieldTraits<ObjectRef>::Set(o, j, io); !err.empty()) return err;
    // Null was handled above and Set succeeded, so o refers to an object here. The cast also
    // accepts types derived from T.
    for (Component* c : ComponentsOf(*o)) {
      if (T* t = dynamic_cast<T*>(c)) {
        v = t;
        return {};
      }
    }
    return "object " + j.get<std::string>() + " has no " + std::string(T::kTypeName);
  }
  static void Remap(Ref<T>& v, const RefRemap& remap) {
    // The cast relies on the copy holding a component of the same type at the same position.
    if (Component* c = v.getBase()) v = static_cast<T*>(RemapComponent(c, remap));
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static Json Get(const std::vector<T>& v, const FieldIo& io) {
    Json out = Json::array();
    for (const T& e : v) out.push_back(FieldTraits<T>::Get(e, io));
    return out;
  }
  static std::string Set(std::vector<T>& v, const Json& j, const FieldIo& io) {
    if (!j.is_array()) return TypeMismatch("array", j);
    // Filled apart from v, so a bad element leaves the old contents whole. Elements start from
    // their defaults, which is what record fields missing from the input keep.
    std::vector<T> out(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (std::string err = FieldTraits<T>::Set(out[i], j[i], io); !err.empty())
        return "[" + std::to_string(i) + "]: " + err;
    }
    v = std::move(out);
    return {};
  }
  static void Remap(std::vector<T>& v, const RefRemap& remap) {
    for (T& e : v) FieldTraits<T>::Remap(e, remap);
  }
};

template <class T, std::size_t N>
struct FieldTraits<std::array<T, N>> {
  static Json Get(const std::array<T, N>& v, const FieldIo& io) {
    Json out = Json::array();
    for (const T& e : v) out.push_back(FieldTraits<T>::Get(e, io));
    return out;
  }
  static std::string Set(std::array<T, N>& v, const Json& j, const FieldIo& io) {
    // The length must match exactly; there is no padding or cutting.
    if (!j.is_array() || j.size() != N)
      return "expected an array of " + std::to_string(N) + ", got " + DescribeJson(j);
    // Starts from the current elements, unlike the vector case, so record fields missing from the
    // input keep their present values.
    std::array<T, N> out = v;
    for (std::size_t i = 0; i < N; ++i) {
      if (std::string err = FieldTraits<T>::Set(out[i], j[i], io); !err.empty())
        return "[" + std::to_string(i) + "]: " + err;
    }
    v = std::move(out);
    return {};
  }
  static void Remap(std::array<T, N>& v, const RefRemap& remap) {
    for (T& e : v) FieldTraits<T>::Remap(e, remap);
  }
};

// Plain records (structs with their own Fields list) read and write as objects.
template <FieldRecord T>
struct FieldTraits<T> {
  static Json Get(const T& v, const FieldIo& io) {
    // Fields takes a non-const object because the same list serves writing; the JSON visitor
    // behind FieldsToJson only calls Get.
    T& m = const_cast<T&>(v);
    return FieldsToJson([&m](FieldVisitor& f) { m.Fields(f); }, io);
  }
  static std::string Set(T& v, const Json& j, const FieldIo& io) {
    // Reading into a copy makes the record all or nothing, since FieldsFromJson may stop after
    // some fields are set.
    T copy = v;
    if (std::string err = FieldsFromJson([&copy](FieldVisitor& f) { copy.Fields(f); }, j, io);
        !err.empty())
      return err;
    v = std::move(copy);
    return {};
  }
  // Works in place, reaching references nested in records, vectors and arrays through their own
  // traits.
  static void Remap(T& v, const RefRemap& remap) {
    RemapFields([&v](FieldVisitor& f) { v.Fields(f); }, remap);
  }
};

}  // namespace dulcora
