/*
 * Writes the probe's lines to the log service and switches its target; at creation the optional
 * lookup runs after the create line is logged.
 */
#include "host/tests/example/LifecycleProbe.h"

#include "host/Host.h"
#include "platform/Log.h"

namespace dulcora {

void LifecycleProbe::OnCreate() {
  Say("create " + label);
  if (findOnCreate)
    Say("found " + std::to_string(scene().FindObjectsOfType<LifecycleProbe>().size()) +
        " probes");
}

void LifecycleProbe::ShowTarget(bool shown) {
  if (target) target->SetActive(shown);
}

void LifecycleProbe::Say(std::string text) { app().services().log->Write(text); }

}  // namespace dulcora
