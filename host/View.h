#pragma once
#include <string>

#include "host/Component.h"

namespace dulcora {

// How the client draws a world object: a simple shape, a size, a colour and
// an optional label or sprite. A label with a term shows the term's
// translation from its creation on, followed by whatever the label adds after
// the term ("Machine 2" with the term "Machine" keeps its " 2").
class View final : public Component {
  DULCORA_COMPONENT(View)
 public:
  void Fields(FieldVisitor& f) override {
    f("shape", shape);
    f("size", size);
    f("color", color);
    f("label", label);
    f("term", term);
    f("sprite", sprite);
  }
  void OnCreate() override;
  std::string shape = "box";  // box, sphere, cylinder, plane, billboard
  Vec3 size{1, 1, 1};
  Color color{};
  std::string label;
  std::string term;
  std::string sprite;
};

}  // namespace dulcora
