/*
 * Checks loading translated terms from JSON files written to the test temp directory, and the
 * lookup that answers with the key itself when a term is missing. Failed loads must return nothing
 * and leave a message that names the file, the position or the key at fault.
 */
#include "services/LocaleTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace dulcora {
namespace {

std::string WriteLocaleFile(const std::string& name, const std::string& text) {
  const std::string path = (std::filesystem::path(::testing::TempDir()) / name).string();
  // The temporary stream closes at the end of this statement, so the text is complete on disk
  // before anyone loads it. Binary mode stops newline translation.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(LocaleTableTest, LoadsTermsAndFallsBackToTheKey) {
  const std::string path =
      WriteLocaleFile("locale_ok.json", R"({"shop.title": "Boutique", "greeting": "Ça va?\nOui"})");
  std::string error;
  const auto table = LocaleTable::Load(path, error);
  ASSERT_TRUE(table) << error;
  EXPECT_EQ(table->Size(), 2u);
  EXPECT_EQ(table->Term("shop.title"), "Boutique");
  // In the raw string above, \n is a JSON escape of two characters. Loading turns it into the real
  // line break expected here.
  EXPECT_EQ(table->Term("greeting"), "Ça va?\nOui");
  EXPECT_EQ(table->Term("missing.term"), "missing.term");

  const LocaleTable fromMap(std::map<std::string, std::string>{{"a", "A"}});
  EXPECT_EQ(fromMap.Term("a"), "A");
  EXPECT_EQ(fromMap.Term("b"), "b");
}

TEST(LocaleTableTest, LoadErrorsSayWhereAndWhat) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: the file does not exist
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"locale_missing.json", nullptr, {"locale_missing.json", "cannot be read"}},
      {"locale_syntax.json", "{\n  \"a\": \"A\",\n  \"b\": B\n}", {"locale_syntax.json:3:8:"}},
      {"locale_empty.json", "", {"locale_empty.json:1:1:"}},
      {"locale_array.json", R"(["a"])", {"locale_array.json", "object", "array"}},
      {"locale_number.json", R"({"a": "A", "count": 3})", {"locale_number.json", "'count'"}},
      {"locale_nested.json", R"({"menu": {"play": "Play"}})", {"'menu'"}},
      {"locale_huge.json", "{\"a\": \"A\",\n \"n\": -1e400}", {"locale_huge.json:2:12:", "overflow"}},
  };
  for (const Case& c : cases) {
    const std::string path = c.text != nullptr
                                 ? WriteLocaleFile(c.name, c.text)
                                 : (std::filesystem::path(::testing::TempDir()) / c.name).string();
    std::string error;
    EXPECT_FALSE(LocaleTable::Load(path, error)) << c.name;
    // Only fragments are compared, so the wording around them can change freely.
    for (const std::string& part : c.expected) {
      EXPECT_NE(error.find(part), std::string::npos) << c.name << ": " << error;
    }
  }
}

}  // namespace
}  // namespace dulcora
