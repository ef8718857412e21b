#pragma once
// Animation controllers: triggers, bool and integer parameters, playback speed.
// The engine's own classes are the interface here: the game calls them directly.
#include "host/Animator.h"
