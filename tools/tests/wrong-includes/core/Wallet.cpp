#include "core/Wallet.h"
#include "progression/GameUI.h"
