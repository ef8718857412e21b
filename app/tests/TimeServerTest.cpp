// The local time server over real HTTP: the game's own client fetches the
// date text and it reads back in the time server's pattern.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/TimeServer.h"
#include "services/CurlHttpClient.h"
#include "host/MainThreadQueue.h"
#include "platform/Culture.h"

namespace dulcora {
namespace {

HttpResult Fetch(const std::string& url) {
  MainThreadQueue queue;
  CurlHttpClient http(queue, 5.0);
  std::optional<HttpResult> result;
  http.Get(url, [&](const HttpResult& r) { result = r; });
  for (int i = 0; i < 500 && !result; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    queue.Drain();
  }
  return result.value_or(HttpResult{false, 0, "", "no answer"});
}

TEST(TimeServerTest, ServesTheLocalTimeInThePatternTheGameReads) {
  const DateTime fixed = DateTime::FromCivil(2026, 12, 23, 18, 5, 9);
  TimeServer server("127.0.0.1", 0, [&] { return FormatDateInvariant(fixed, "dd-MM-yyyy hh:mm:ss:tt"); });
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());

  const HttpResult ok = Fetch(base + "/Date.php");
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.body, "23-12-2026 06:05:09:PM");
  EXPECT_EQ(ParseDateInvariant(ok.body, "dd-MM-yyyy hh:mm:ss:tt"), fixed);

  const HttpResult missing = Fetch(base + "/index.html");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.status, 404);
}

}  // namespace
}  // namespace dulcora
