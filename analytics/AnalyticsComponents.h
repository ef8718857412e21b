#pragma once

namespace dulcora {

class TypeRegistry;

// The event recorder, the objects that start the analytics services, and the
// return reminder.
void RegisterAnalyticsComponents(TypeRegistry& registry);

}  // namespace dulcora
