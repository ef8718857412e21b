#pragma once
// Material texture offset; the pointer cursor is Host::SetCursor.
// The engine's own classes are the interface here: the game calls them directly.
#include "host/MaterialView.h"
#include "host/Host.h"
