#pragma once
// Touch input: count, phase and movement in pixels (Host::touches()).
// The engine's own classes are the interface here: the game calls them directly.
#include "host/Host.h"
