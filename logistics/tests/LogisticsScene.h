// A game run for the logistics tests on the fixture scenes under
// logistics/tests/scenes: the shared economy fixture plus loading a scene by
// name, taps, and frames counted until something happens.
#pragma once
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/tests/EconomyScene.h"
#include "core/tests/FixtureText.h"
#include "host/GameObject.h"
#include "host/Host.h"

namespace dulcora {

class LogisticsScene : public EconomyScene {
 protected:
  // The text of a fixture scene, by its file name without ".json".
  static std::string SceneText(const std::string& name) {
    return FixtureText("logistics", name);
  }
  // The text with its one occurrence of from replaced by to (a variant of a fixture).
  static std::string Variant(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from << " is not unique";
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }
  void RunScene(const std::string& name) { Run(SceneText(name)); }

  void Tap(const std::string& path) { ASSERT_EQ(host->Tap(At(path)), "") << path; }
  void Frames(int n) { host->Steps(n); }
  // Frames run until the condition holds (checked before each), at most limit.
  int FramesUntil(const std::function<bool()>& condition, int limit = 3000) {
    int frames = 0;
    while (!condition() && frames < limit) {
      host->Step();
      ++frames;
    }
    EXPECT_TRUE(condition()) << "not within " << limit << " frames";
    return frames;
  }
};

}  // namespace dulcora
