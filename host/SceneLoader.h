#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace dulcora {

class Scene;
class TypeRegistry;

// Builds scene objects from the JSON scene format (docs/scene-format.md).
// Every error names the file, the object path and the field; on any error
// nothing is loaded.
class SceneLoader {
 public:
  explicit SceneLoader(const TypeRegistry& types) : types_(types) {}
  std::vector<std::string> LoadFile(const std::string& path, Scene& scene) const;
  std::vector<std::string> LoadText(std::string_view text, const std::string& fileName,
                                    Scene& scene) const;

 private:
  const TypeRegistry& types_;
};

}  // namespace dulcora
