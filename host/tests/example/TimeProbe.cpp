/*
 * Fetches a page in a routine that waits until the reply callback has filled a shared slot.
 */
#include "host/tests/example/TimeProbe.h"

#include <memory>

#include "host/Host.h"
#include "platform/Log.h"
#include "platform/SettingsReader.h"

namespace dulcora {

Routine TimeProbe::Ask() {
  // Shared ownership keeps the slot alive for the callback even if the routine ends before the
  // reply comes.
  auto result = std::make_shared<std::optional<HttpResult>>();
  app().services().http->Get(app().services().settings->GetString("timeserver.url"),
                             [result](const HttpResult& r) { *result = r; });
  WaitUntil arrived([result] { return result->has_value(); });
  co_await arrived;
  const HttpResult& r = **result;
  answer = r.ok ? r.body : "";
  app().services().log->Write(r.ok ? "time " + r.body : "no time: " + r.error);
}

}  // namespace dulcora
