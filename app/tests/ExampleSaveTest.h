// A test that plays the example scene on a save of its own: a fresh folder
// for each test (named after the test and this process, as other builds run
// the same tests on the machine at once), removed afterwards, and the types
// the example scene's objects are made of.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/TypeRegistry.h"
#include "host/tests/example/ExampleComponents.h"

namespace dulcora {

class ExampleSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("dulcora-" + std::string(test->test_suite_name()) + "-" + std::to_string(::getpid()) +
            "-" + test->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    RegisterHostComponents(types_);
    RegisterExampleComponents(types_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::string ExampleScene() {
    return std::string(DULCORA_SOURCE_DIR) + "/scene/example/example.json";
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // The program with the demo components, which the example scene needs:
  // DULCORA_EXAMPLE_BIN, else dulcora_example beside DULCORA_BIN; empty
  // when neither is set.
  static std::string ExampleProgram() {
    if (const char* bin = std::getenv("DULCORA_EXAMPLE_BIN")) return bin;
    const char* shipped = std::getenv("DULCORA_BIN");
    if (shipped == nullptr) return {};
    const auto beside = std::filesystem::path(shipped).parent_path() / "dulcora_example";
    EXPECT_TRUE(std::filesystem::exists(beside)) << beside << " is not built";
    return beside.string();
  }

  std::filesystem::path dir_;
  TypeRegistry types_;
};

}  // namespace dulcora
