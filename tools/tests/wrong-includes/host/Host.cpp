#include "host/tests/example/Mover.h"
