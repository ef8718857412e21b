#pragma once
#include "host/GameSession.h"

namespace dulcora {

class TypeRegistry;

// Runs the game in real time until stopped (Ctrl-C, SIGTERM) or for the
// given seconds; stopping runs the quit event and closes the save.
int RunPlayLoop(SessionOptions options, const TypeRegistry& types, double seconds);

}  // namespace dulcora
