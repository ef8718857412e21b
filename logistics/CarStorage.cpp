#include "logistics/CarStorage.h"

#include "core/SaveKeys.h"
#include "host/AppContext.h"
#include "platform/Store.h"

namespace dulcora {

void CarStorage::Fields(FieldVisitor& f) {
  f("id", id);
  f("_carAutomatic", _carAutomatic);
}

void CarStorage::Ops(OpBinder& b) {
  b("HireManager", &CarStorage::HireManager);
}

void CarStorage::HireManager() {
  _carAutomatic = 1;
  app().services().store->SetInt(SaveKeys::CarAutomatic(id), 1);
}

}  // namespace dulcora
