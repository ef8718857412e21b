#pragma once
#include <string>

#include "host/Component.h"

namespace dulcora {

// How the platform draws the pointer: by itself where it can, or always by
// the engine in software.
enum class CursorMode { Auto = 0, ForceSoftware = 1 };

template <>
struct FieldTraits<CursorMode> {
  // Written by name ("Auto", "ForceSoftware") or by number.
  static Json Get(const CursorMode& v, const FieldIo&);
  static std::string Set(CursorMode& v, const Json& j, const FieldIo&);
  static void Remap(CursorMode&, const RefRemap&) {}
};

// Gives the pointer the game's own image when the scene starts. It shows
// only where the platform has a pointer at all.
class CursorView final : public Component {
  DULCORA_COMPONENT(CursorView)
 public:
  void Fields(FieldVisitor& f) override {
    f("cursorTexture", cursorTexture);
    f("cursorMode", cursorMode);
    f("hotSpot", hotSpot);
  }
  void OnSceneStart() override;

  std::string cursorTexture;
  CursorMode cursorMode = CursorMode::Auto;
  // The point of the image that clicks, from its top left corner.
  Vec2 hotSpot{};
};

}  // namespace dulcora
