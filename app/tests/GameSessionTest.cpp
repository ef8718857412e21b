#include "app/GameSession.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/tests/ExampleSaveTest.h"
#include "platform/Localization.h"
#include "services/SqliteStore.h"

namespace dulcora {
namespace {

class GameSessionTest : public ExampleSaveTest {
 protected:
  // A started session on the test's save, as `dulcora play` makes one.
  std::unique_ptr<GameSession> Open(const std::string& culture, bool savedCulture) {
    SessionOptions o;
    o.scenePath = ExampleScene();
    o.savePath = Path("save.db");
    o.culture = culture;
    o.savedCulture = savedCulture;
    std::string error;
    auto session = GameSession::Create(std::move(o), types_, error);
    EXPECT_NE(session, nullptr) << error;
    if (session) {
      EXPECT_TRUE(session->Start().empty());
    }
    return session;
  }

  // What the game's run is given: its culture and its locale table.
  static std::string RunCulture(GameSession& s) {
    return std::string(s.app().services().culture->Name());
  }
  static std::string Term(GameSession& s, const char* key) {
    return s.app().services().localization->Term(key);
  }
};

TEST_F(GameSessionTest, AChosenLanguageStartsWithTheNextRunAndStaysWithTheSave) {
  auto s = Open("en-US", true);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Languages(), (std::vector<std::string>{"en", "de", "ru"}));
  EXPECT_EQ(s->Language(), "en");

  std::string why;
  for (const char* refused : {"fr", "ru-RU", "", "RU"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(s->ChooseLanguage(refused, why));
    EXPECT_NE(why.find("en de ru"), std::string::npos) << why;
  }
  ASSERT_TRUE(s->ChooseLanguage("ru", why)) << why;
  // The run going on keeps its language until it quits.
  EXPECT_EQ(RunCulture(*s), "en-US");
  EXPECT_EQ(Term(*s, "Level"), "Level");
  ASSERT_TRUE(s->Restart().empty());
  EXPECT_EQ(RunCulture(*s), "ru-RU");
  EXPECT_EQ(Term(*s, "Level"), "Уровень");
  EXPECT_EQ(s->Language(), "ru");
  s.reset();

  // Later starts on the save: in the choice, unless the start names a
  // culture; a record naming no culture we have is passed over.
  struct Case {
    bool savedCulture;
    std::string culture;
    std::string record;  // written first when set
    std::string runs;
    std::string level;
  };
  const Case cases[] = {
      {true, "en-US", "", "ru-RU", "Уровень"},
      {false, "en-US", "", "en-US", "Level"},
      {false, "de-DE", "", "de-DE", "Stufe"},
      {true, "de-DE", "xx-XX", "de-DE", "Stufe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.culture + (c.savedCulture ? " or the saved one" : "") + " " + c.record);
    if (!c.record.empty()) {
      auto store = SqliteStore::Open(Path("save.db"), why);
      ASSERT_NE(store, nullptr) << why;
      store->SetRecord(GameSession::kCultureRecord, c.record);
      store->Commit();
    }
    auto again = Open(c.culture, c.savedCulture);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(RunCulture(*again), c.runs);
    EXPECT_EQ(Term(*again, "Level"), c.level);
  }
}

}  // namespace
}  // namespace dulcora
