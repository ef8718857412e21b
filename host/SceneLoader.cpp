/*
 * Turns a JSON scene text into objects of a Scene, in two passes. LoadFile reads the bytes and
 * hands them to LoadText, which parses them, checks the top-level keys and has a Builder create
 * objects and components depth-first. Field values wait in a pending list and are applied after a
 * build pass without errors, when the whole tree exists. Errors are collected as strings, so one
 * load can report several, and if there are any the roots built so far are discarded.
 */
#include "host/SceneLoader.h"

#include <fstream>
#include <set>
#include <sstream>

#include "host/Button.h"
#include "host/JsonText.h"
#include "host/Scene.h"
#include "host/TypeRegistry.h"

namespace dulcora {
namespace {

// Errors past this count are dropped, but the list stays non-empty, so the load still fails.
constexpr std::size_t kMaxErrors = 50;

// A component whose field values are still to be set. The fields pointer reaches into the parsed
// document, which must therefore outlive SetFields; it is null when the component gave no usable
// fields object.
struct Pending {
  Component* component;
  std::string objectPath;
  const Json* fields;
};

class Builder {
 public:
  Builder(const TypeRegistry& types, const std::string& file, Scene& scene)
      : types_(types), file_(file), scene_(scene) {}

  void Error(const std::string& where, const std::string& what) {
    if (errors.size() < kMaxErrors) errors.push_back(file_ + ": " + where + ": " + what);
  }

  // Builds one object, then its components, then its children by recursion. An error that returns
  // skips the whole subtree; the others are noted and building goes on, so mistakes further down
  // are reported in the same load.
  void Object(const Json& j, GameObject* parent, const std::string& parentPath,
              std::set<std::string>& siblings, std::size_t index) {
    // Until the name is known, the object is located by its index: the third child of /Hall is
    // /Hall/[2], and the first root is /[0].
    const std::string at = parentPath + "/[" + std::to_string(index) + "]";
    if (!j.is_object()) return Error(at, "an object must be a JSON object, got " + DescribeJson(j));
    auto nameIt = j.find("name");
    if (nameIt == j.end() || !nameIt->is_string() || nameIt->get<std::string>().empty())
      return Error(at, "name: every object needs a non-empty string name");
    const std::string name = nameIt->get<std::string>();
    const std::string path = parentPath + "/" + name;
    // Paths join names with '/', so a name holding one would read as a parent and its child.
    if (name.find('/') != std::string::npos) return Error(path, "name: may not contain '/'");
    if (!siblings.insert(name).second) Error(path, "name: duplicate sibling name \"" + name + "\"");
    static const std::set<std::string> known = {"name",       "active",   "tag",
                                                "position",   "rotation", "scale",
                                                "components", "children", "comment"};
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!known.contains(it.key())) Error(path, "unknown object key \"" + it.key() + "\"");

    GameObject& o = scene_.CreateObject(name, parent);
    if (parent == nullptr) roots.push_back(&o);
    if (auto it = j.find("active"); it != j.end()) {
      if (it->is_boolean()) {
        // Before the scene starts this only records the flag.
        o.SetActive(it->get<bool>());
      } else {
        Error(path, "active: " + TypeMismatch("bool", *it));
      }
    }
    if (auto it = j.find("tag"); it != j.end()) {
      if (it->is_string()) {
        o.SetTag(it->get<std::string>());
      } else {
        Error(path, "tag: " + TypeMismatch("string", *it));
      }
    }
    Vec3 v;
    const FieldIo& io = scene_;
    if (auto it = j.find("position"); it != j.end()) {
      // Set returns an empty string on success, and the value is applied only then.
      if (auto e = FieldTraits<Vec3>::Set(v, *it, io); e.empty())
        o.SetLocalPosition(v);
      else
        Error(path, "position: " + e);
    }
    if (auto it = j.find("rotation"); it != j.end()) {
      if (auto e = FieldTraits<Vec3>::Set(v, *it, io); e.empty())
        o.SetLocalEulerAngles(v);
      else
        Error(path, "rotation: " + e);
    }
    if (auto it = j.find("scale"); it != j.end()) {
      if (auto e = FieldTraits<Vec3>::Set(v, *it, io); e.empty())
        o.SetLocalScale(v);
      else
        Error(path, "scale: " + e);
    }
    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array()) {
        Error(path, "components: " + TypeMismatch("array", *it));
      } else {
        for (std::size_t i = 0; i < it->size(); ++i) Component_((*it)[i], o, path, i);
      }
    }
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) {
        Error(path, "children: " + TypeMismatch("array", *it));
      } else {
        // A fresh set for each parent: names must differ among siblings, not across the scene.
        std::set<std::string> names;
        for (std::size_t i = 0; i < it->size(); ++i) Object((*it)[i], &o, path, names, i);
      }
    }
  }

  void Component_(const Json& j, GameObject& o, const std::string& path, std::size_t index) {
    const std::string at = path + ": components[" + std::to_string(index) + "]";
    if (!j.is_object()) return Error(at, TypeMismatch("object", j));
    auto typeIt = j.find("type");
    if (typeIt == j.end() || !typeIt->is_string())
      return Error(at, "type: every component needs a string type");
    const std::string type = typeIt->get<std::string>();
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "type" && it.key() != "fields" && it.key() != "enabled")
        Error(path, type + ": unknown component key \"" + it.key() + "\"");
    auto component = types_.Make(type);
    if (!component) return Error(path, "unknown component type \"" + type + "\"");
    // Taken before the pointer is moved into the object, as the steps below and the pending list
    // still need the component.
    Component* raw = component.get();
    o.AddComponent(std::move(component));
    if (auto it = j.find("enabled"); it != j.end()) {
      if (!it->is_boolean()) {
        Error(path, type + ".enabled: " + TypeMismatch("bool", *it));
      } else {
        raw->SetEnabled(it->get<bool>());
      }
    }
    const Json* fields = nullptr;
    if (auto it = j.find("fields"); it != j.end()) {
      if (!it->is_object()) {
        Error(path, type + ".fields: " + TypeMismatch("object", *it));
      } else {
        fields = &*it;
      }
    }
    // Queued even without fields, so that SetFields also checks a Button that gave none.
    pending.push_back({raw, path, fields});
  }

  // Applies the queued values in build order. The scene resolves paths to objects, and since the
  // tree is complete by now, a field may name an object that comes later in the file. Buttons are
  // checked in a second loop, once every component has its values.
  void SetFields() {
    for (const Pending& p : pending) {
      const std::string type(p.component->TypeName());
      if (p.fields != nullptr) {
        if (std::string err =
                FieldsFromJson([&](FieldVisitor& f) { p.component->Fields(f); }, *p.fields, scene_);
            !err.empty())
          Error(p.objectPath, type + "." + err);
      }
    }
    // Controls must name operations that exist, so a press never fails on
    // something the scene could have said up front.
    for (const Pending& p : pending)
      if (auto* b = dynamic_cast<Button*>(p.component))
        if (std::string why = b->Check(); !why.empty())
          Error(p.objectPath, "Button.onClick " + why);
  }

  std::vector<std::string> errors;
  std::vector<GameObject*> roots;
  std::vector<Pending> pending;

 private:
  const TypeRegistry& types_;
  const std::string& file_;
  Scene& scene_;
};

std::string LineColumn(std::string_view text, std::size_t byte) {
  std::size_t line = 1, col = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

std::vector<std::string> SceneLoader::LoadFile(const std::string& path, Scene& scene) const {
  // Binary mode keeps the bytes unchanged, so the line and column of a parse error match the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) return {path + ": cannot open the scene file"};
  std::ostringstream ss;
  ss << in.rdbuf();
  return LoadText(ss.str(), path, scene);
}

std::vector<std::string> SceneLoader::LoadText(std::string_view text, const std::string& fileName,
                                               Scene& scene) const {
  std::size_t stop = 0;
  std::string why;
  std::optional<Json> parsed = JsonText::Parse(text, stop, why);
  if (!parsed) return {fileName + ": " + LineColumn(text, stop) + ": malformed JSON: " + why};
  Json doc = std::move(*parsed);
  if (!doc.is_object()) return {fileName + ": the scene must be a JSON object"};
  std::vector<std::string> errors;
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects" && it.key() != "format" && it.key() != "comment")
      errors.push_back(fileName + ": unknown top-level key \"" + it.key() + "\"");
  auto objects = doc.find("objects");
  if (objects == doc.end() || !objects->is_array())
    return {fileName + ": \"objects\" must be an array of objects"};
  // The key may be left out; if present it must be the integer 1, so a string "1" is rejected.
  if (auto f = doc.find("format"); f != doc.end() && (!f->is_number_integer() || *f != 1))
    errors.push_back(fileName + ": format: only format 1 is understood");

  Builder b(types_, fileName, scene);
  // Objects kept from an earlier load are not siblings of this load's roots:
  // the same scene loads again with its own copy, which the game may remove.
  std::set<std::string> rootNames;
  for (std::size_t i = 0; i < objects->size(); ++i)
    b.Object((*objects)[i], nullptr, "", rootNames, i);
  // Runs only on a tree built without errors, as paths to rejected objects could not resolve. An
  // unknown top-level key does not prevent it, so field errors are reported alongside.
  if (b.errors.empty()) b.SetFields();
  errors.insert(errors.end(), b.errors.begin(), b.errors.end());
  // Errors from either list discard the load, including those found before building began.
  if (!errors.empty()) scene.DiscardUnstarted(b.roots);
  return errors;
}

}  // namespace dulcora
