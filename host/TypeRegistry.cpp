/*
 * Keeps a table from type name to factory, so that a component can be built from a name alone.
 * Register and Add fill the table, and Make, Has and Names read it. RegisterHostComponents must
 * run on a registry before its host types can be made by name.
 */
#include "host/TypeRegistry.h"

#include "host/Animator.h"
#include "host/Button.h"
#include "host/Camera.h"
#include "host/Collider.h"
#include "host/Image.h"
#include "host/MaterialView.h"
#include "host/NavAgent.h"
#include "host/ParticleSystem.h"
#include "host/ScreenPlacement.h"
#include "host/SoundSource.h"
#include "host/Text.h"
#include "host/VideoPlayer.h"
#include "host/View.h"

namespace dulcora {

void TypeRegistry::Add(std::string name, Factory factory) {
  // A name added twice keeps the later factory.
  factories_[std::move(name)] = std::move(factory);
}

std::shared_ptr<Component> TypeRegistry::Make(std::string_view name) const {
  auto it = factories_.find(name);
  // An unknown name gives null, so callers must check.
  if (it == factories_.end()) return nullptr;
  return it->second();
}

bool TypeRegistry::Has(std::string_view name) const {
  return factories_.contains(name);
}

std::vector<std::string> TypeRegistry::Names() const {
  std::vector<std::string> out;
  // Map order makes the names come out sorted.
  for (const auto& [k, v] : factories_) out.push_back(k);
  return out;
}

void RegisterHostComponents(TypeRegistry& r) {
  r.Register<Animator>();
  r.Register<Button>();
  r.Register<Camera>();
  r.Register<Collider>();
  r.Register<Image>();
  r.Register<MaterialView>();
  r.Register<NavAgent>();
  r.Register<ParticleSystem>();
  r.Register<ScreenPlacement>();
  r.Register<SoundSource>();
  r.Register<Text>();
  r.Register<VideoPlayer>();
  r.Register<View>();
}

}  // namespace dulcora
