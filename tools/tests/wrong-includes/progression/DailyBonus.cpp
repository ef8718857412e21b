#include "services/Settings.h"
#include "host/Scene.h"
