#pragma once
#include <string>

#include "host/Component.h"
#include "host/Text.h"

namespace dulcora {

// Example: counts taps on its object, shows the count and keeps it saved.
class TapCounter final : public Component {
  DULCORA_COMPONENT(TapCounter)
 public:
  void Fields(FieldVisitor& f) override {
    f("count", count);
    f("saveKey", saveKey);
    f("label", label);
  }
  void Ops(OpBinder& b) override {
    b("Add", &TapCounter::Add);
    b("Reset", &TapCounter::Reset);
    b("Count", &TapCounter::Count);
  }
  void OnCreate() override;
  void OnSceneStart() override { Show(); }
  void OnTap() override { Add(1); }

  void Add(int amount);
  void Reset() { Add(-count); }
  int Count() { return count; }

  int count = 0;
  std::string saveKey = "taps";
  Ref<Text> label;

 private:
  void Show();
};

}  // namespace dulcora
