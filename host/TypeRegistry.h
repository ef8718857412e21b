#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dulcora {

class Component;

// Component types by the names scenes use.
class TypeRegistry {
 public:
  using Factory = std::function<std::shared_ptr<Component>()>;
  template <class T>
  void Register() {
    Add(std::string(T::kTypeName), [] { return std::make_shared<T>(); });
  }
  void Add(std::string name, Factory factory);
  std::shared_ptr<Component> Make(std::string_view name) const;
  bool Has(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

// The engine's own component types (colliders, animators, UI widgets, ...).
void RegisterHostComponents(TypeRegistry& registry);

}  // namespace dulcora
