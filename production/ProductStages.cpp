/*
 * Moves a product's look on by one stage, with the counter as the index of the visible one.
 */
#include "production/ProductStages.h"

#include "host/GameObject.h"

namespace dulcora {

void ProductStages::Next(std::vector<ObjectRef>& stages, std::int32_t& counter) {
  // With three stages, counter 2 returns here and the last look stays.
  if (counter < 0 || static_cast<std::size_t>(counter) + 1 >= stages.size()) return;
  if (GameObject* shown = stages[static_cast<std::size_t>(counter)].get()) shown->SetActive(false);
  ++counter;
  if (GameObject* next = stages[static_cast<std::size_t>(counter)].get()) next->SetActive(true);
}

}  // namespace dulcora
