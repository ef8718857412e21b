#pragma once
// Navigation agents: destination, speed, velocity.
// The engine's own classes are the interface here: the game calls them directly.
#include "host/NavAgent.h"
