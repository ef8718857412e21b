/*
 * Checks an HTTP client whose answers come from the test. GETs and answers are paired in order,
 * whichever side comes first, and a paired answer travels through the main thread queue, so
 * callbacks run during Drain and not inside Get, Reply or Fail.
 */
#include "services/ScriptedHttpClient.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace dulcora {
namespace {

class ScriptedHttpClientTest : public ::testing::Test {
 protected:
  // Issues a GET whose answer lands in answers[index].
  void Get(const std::string& url) {
    // The callback keeps an index, not a reference, because later GETs may reallocate the vector.
    const std::size_t index = answers.size();
    answers.emplace_back();
    client.Get(url, [this, index](const HttpResult& r) { answers[index] = r; });
  }

  // Declared before the client, which is built on it, and so destroyed after it.
  MainThreadQueue queue;
  ScriptedHttpClient client{queue};
  std::vector<std::optional<HttpResult>> answers;
};

TEST_F(ScriptedHttpClientTest, AnswersPendingGetsOldestFirstAtTheNextDrain) {
  Get("http://a/");
  Get("http://b/");
  EXPECT_EQ(client.Pending(), 2u);

  client.Fail("offline");
  client.Reply("second");
  EXPECT_EQ(client.Pending(), 0u);
  EXPECT_FALSE(answers[0].has_value()) << "answered before the frame start";

  EXPECT_EQ(queue.Drain(), 2u);
  ASSERT_TRUE(answers[0] && answers[1]);
  EXPECT_FALSE(answers[0]->ok);
  EXPECT_EQ(answers[0]->error, "offline");
  EXPECT_TRUE(answers[1]->ok);
  EXPECT_EQ(answers[1]->status, 200);
  EXPECT_EQ(answers[1]->body, "second");
  EXPECT_EQ(client.Requests(), (std::vector<std::string>{"http://a/", "http://b/"}));
}

TEST_F(ScriptedHttpClientTest, AnswersGivenAheadAreKeptForTheNextGetsInOrder) {
  client.Reply("first");
  client.Fail("second");
  // With no GET to pair them with, the answers stay in the client and the queue has nothing to
  // run.
  EXPECT_EQ(queue.Drain(), 0u);

  Get("http://a/");
  Get("http://b/");
  Get("http://c/");
  EXPECT_EQ(client.Pending(), 1u);  // the third found no answer waiting
  EXPECT_FALSE(answers[0].has_value());

  queue.Drain();
  ASSERT_TRUE(answers[0] && answers[1]);
  EXPECT_EQ(answers[0]->body, "first");
  EXPECT_EQ(answers[1]->error, "second");
  EXPECT_FALSE(answers[2].has_value());

  client.Reply("third");
  queue.Drain();
  ASSERT_TRUE(answers[2].has_value());
  EXPECT_EQ(answers[2]->body, "third");
}

TEST(ScriptedHttpClientLifetimeTest, AnswerQueuedBeforeDestructionIsDropped) {
  MainThreadQueue queue;
  bool called = false;
  {
    ScriptedHttpClient client(queue);
    client.Get("http://a/", [&](const HttpResult&) { called = true; });
    client.Reply("late");
  }
  // The answer was queued while the client lived, but the client is gone now, so draining must not
  // call back.
  queue.Drain();
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace dulcora
