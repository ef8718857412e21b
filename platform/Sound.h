#pragma once
// Sound sources and the video player.
// The engine's own classes are the interface here: the game calls them directly.
#include "host/SoundSource.h"
#include "host/VideoPlayer.h"
