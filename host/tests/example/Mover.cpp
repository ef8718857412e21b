/*
 * Moves the object by velocity times dt, so 2 units per second over 0.5 s gives 1 unit, and
 * records contacts.
 */
#include "host/tests/example/Mover.h"

#include "host/GameObject.h"
#include "host/Host.h"
#include "platform/Log.h"

namespace dulcora {

void Mover::OnPhysicsStep(float dt) {
  ++steps;
  gameObject().SetPosition(gameObject().position() + velocity * dt);
}

void Mover::OnContact(GameObject& other) {
  ++contacts;
  // A copy of the name, so it stays readable after the other object is gone.
  lastContact = other.name();
  app().services().log->Write("contact " + gameObject().name() + " " + other.name());
}

}  // namespace dulcora
