#pragma once
// Trigger volumes with tags, and taps on objects (a collider makes an object tappable).
// The engine's own classes are the interface here: the game calls them directly.
#include "host/Collider.h"
