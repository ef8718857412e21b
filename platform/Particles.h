#pragma once
// Particle effects: play, emission rate.
// The engine's own classes are the interface here: the game calls them directly.
#include "host/ParticleSystem.h"
