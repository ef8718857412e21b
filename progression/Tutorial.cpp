#include "progression/Tutorial.h"

namespace dulcora {

void Tutorial::Fields(FieldVisitor& f) {
  f("_steps", _steps);
}

void Tutorial::Ops(OpBinder& b) {
  b("SetStep", &Tutorial::SetStep);
}

void Tutorial::SetStep() {
  ++_steps;
}

}  // namespace dulcora
