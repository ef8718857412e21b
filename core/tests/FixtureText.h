// The fixture scenes of the game's tests: FOLDER/tests/scenes/NAME.json.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace dulcora {

// The text of a fixture scene of a game folder, by its file name without
// ".json"; a file that is not there fails the test.
inline std::string FixtureText(const std::string& folder, const std::string& name) {
  const std::string path =
      std::string(DULCORA_SOURCE_DIR) + "/" + folder + "/tests/scenes/" + name + ".json";
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace dulcora
