#pragma once
// The scene, its objects and components, the host's calls, time and the game speed factor, routines, keeping the screen awake.
// The engine's own classes are the interface here: the game calls them directly.
#include "host/Host.h"
#include "host/Scene.h"
#include "host/GameObject.h"
#include "host/Component.h"
#include "host/Routine.h"
#include "host/AppContext.h"
#include "host/Camera.h"
