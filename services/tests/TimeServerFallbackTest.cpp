/*
 * Sends requests through a client that wraps a scripted network and a callback for the site's
 * time, then checks the conversion from milliseconds to the server's text by itself. In each case
 * the network answers if the row has an answer for it, and the queue is drained before anything is
 * checked. A missing optional in a row means that source must not be asked at all.
 */
#include "services/TimeServerFallback.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/ScriptedHttpClient.h"

namespace dulcora {
namespace {

constexpr const char* kTimeServer = "https://time.example/Date.php";
// 7 March 2024, 21:05:09 UTC.
constexpr const char* kSiteMillis = "1709845509000";
// Day first and on a 12-hour clock: 21:05:09 becomes 09:05:09, with PM after a colon.
constexpr const char* kSiteText = "07-03-2024 09:05:09:PM";

HttpResult Ok(std::string body) {
  return {true, 200, std::move(body), ""};
}
HttpResult Failed(std::string error, long status = 0) {
  return {false, status, "", std::move(error)};
}

struct Case {
  const char* name;
  std::string configured;           // the time server's URL setting
  std::string asked;                // the URL the game asks
  std::optional<HttpResult> inner;  // the network's answer to it, when asked
  std::optional<HttpResult> site;   // the site's time, when asked
  bool ok;
  std::string text;  // body when ok, error otherwise
};

TEST(TimeServerFallbackTest, TheSitesTimeStandsInForAMissingOrFailedTimeServer) {
  const std::vector<Case> cases = {
      {"the time server answers", kTimeServer, kTimeServer, Ok("01-02-2025 10:00:00:AM"),
       std::nullopt, true, "01-02-2025 10:00:00:AM"},
      {"the time server fails", kTimeServer, kTimeServer, Failed("HTTP 404", 404), Ok(kSiteMillis),
       true, kSiteText},
      {"no time server is set", "", "", std::nullopt, Ok(kSiteMillis), true, kSiteText},
      {"neither answers", kTimeServer, kTimeServer, Failed("HTTP 404", 404), Failed("offline"),
       false, "HTTP 404; the site's time: offline"},
      {"no time server, the site fails", "", "", std::nullopt, Failed("timed out"), false,
       "the site's time: timed out"},
      {"the site's answer is no time", "", "", std::nullopt, Ok("soon"), false,
       "the site's time: not a time: soon"},
      {"another URL fails as it is", kTimeServer, "https://ads.example/", Failed("offline"),
       std::nullopt, false, "offline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainThreadQueue queue;
    auto scripted = std::make_unique<ScriptedHttpClient>(queue);
    // The pointer is moved into the client below but the object stays where it is, so this
    // reference can still script it.
    ScriptedHttpClient& network = *scripted;
    int siteAsked = 0;
    TimeServerFallback client(std::move(scripted), c.configured,
                              [&](std::function<void(const HttpResult&)> done) {
                                ++siteAsked;
                                // A failure here leaves only the lambda, before done is called; it
                                // does not end the loop by itself.
                                ASSERT_TRUE(c.site.has_value()) << "the site was asked";
                                done(*c.site);
                              });
    std::optional<HttpResult> answer;
    client.Get(c.asked, [&](const HttpResult& r) { answer = r; });
    if (c.inner) network.Respond(*c.inner);
    queue.Drain();

    EXPECT_EQ(network.Requests().size(), c.inner ? 1u : 0u) << "the network asked";
    EXPECT_EQ(siteAsked, c.site ? 1 : 0);
    // Ends the whole test, later cases included, because the checks below read the answer's value.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->ok, c.ok);
    EXPECT_EQ(c.ok ? answer->body : answer->error, c.text);
  }
}

// Midnight and noon both read as 12, and leftover milliseconds are dropped. The last accepted
// value is the final millisecond of the year 9999; one more is refused, as are an empty string, a
// minus sign, a leading blank, an exponent and trailing letters.
TEST(TimeServerFallbackTest, WritesTheSitesTimeAsATimeServerDoes) {
  EXPECT_EQ(TimeServerFallback::ServerText("0"), "01-01-1970 12:00:00:AM");
  EXPECT_EQ(TimeServerFallback::ServerText("1709812800999"), "07-03-2024 12:00:00:PM");
  EXPECT_EQ(TimeServerFallback::ServerText("253402300799999"), "31-12-9999 11:59:59:PM");
  for (const char* bad : {"", "-1", "12x", "1e3", " 5", "253402300800000", "99999999999999999999"})
    EXPECT_EQ(TimeServerFallback::ServerText(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace dulcora
