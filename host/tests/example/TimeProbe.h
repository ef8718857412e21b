#pragma once
#include <string>

#include "host/Component.h"
#include "platform/Http.h"

namespace dulcora {

// Example: fetches the time server's page and logs what came back.
class TimeProbe final : public Component {
  DULCORA_COMPONENT(TimeProbe)
 public:
  void Fields(FieldVisitor& f) override { f("answer", answer); }
  void Ops(OpBinder& b) override { b("Fetch", &TimeProbe::Fetch); }
  void Fetch() { StartRoutine(Ask()); }

  std::string answer;

 private:
  Routine Ask();
};

}  // namespace dulcora
