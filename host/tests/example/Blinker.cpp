/*
 * Counts, toggles the target and logs after each wait, in a coroutine whose loop has no end of its
 * own.
 */
#include "host/tests/example/Blinker.h"

#include "host/GameObject.h"
#include "host/Host.h"
#include "platform/Log.h"

namespace dulcora {

Routine Blinker::Blink() {
  for (;;) {
    // Read afresh on each pass, so a changed interval applies from the next wait.
    co_await Wait(interval);
    ++blinks;
    if (target) target->SetActive(!target->activeSelf());
    app().services().log->Write("blink " + std::to_string(blinks) + " at " +
                                std::to_string(host().frameCount()));
  }
}

}  // namespace dulcora
