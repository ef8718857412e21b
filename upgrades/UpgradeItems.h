#pragma once
#include "host/Component.h"

namespace dulcora {

// A factory line's product milestone panel. The factory machine only hands a
// reference to it on to every product it makes; the slots, prices and
// milestones come with the panel itself, which completes this class.
class UpgradeItems : public Component {
  DULCORA_COMPONENT(UpgradeItems)
};

}  // namespace dulcora
