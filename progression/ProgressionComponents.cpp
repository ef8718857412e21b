/*
 * Registers the five progression components with the type registry; a new one in this group needs
 * its own header and its own Register line in the function below.
 */
#include "progression/ProgressionComponents.h"

#include "host/TypeRegistry.h"
#include "progression/DailyBonus.h"
#include "progression/GameUI.h"
#include "progression/OfflineEarning.h"
#include "progression/TerminalPointer.h"
#include "progression/Tutorial.h"

namespace dulcora {

void RegisterProgressionComponents(TypeRegistry& registry) {
  registry.Register<GameUI>();
  registry.Register<Tutorial>();
  registry.Register<TerminalPointer>();
  registry.Register<OfflineEarning>();
  registry.Register<DailyBonus>();
}

}  // namespace dulcora
