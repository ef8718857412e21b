#pragma once
#include <string>

#include "host/Component.h"

namespace dulcora {

// A text label; accepts the rich-text tags the game writes ("<br>", "<color=#RRGGBB>").
class Text final : public Component {
  DULCORA_COMPONENT(Text)
 public:
  void Fields(FieldVisitor& f) override {
    f("text", text);
    f("term", term);
    f("color", color);
    f("fontSize", fontSize);
  }
  // A label with a term shows the term's translation from its creation on.
  void OnCreate() override;
  void SetText(std::string value);
  void SetColor(Color c);

  std::string text;
  std::string term;
  Color color{0, 0, 0, 255};
  int fontSize = 36;
};

}  // namespace dulcora
