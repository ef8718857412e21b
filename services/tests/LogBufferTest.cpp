/*
 * Checks that the log hands out new entries once while keeping the full history, and that it
 * appends to a file when given a path.
 */
#include "services/LogBuffer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dulcora {
namespace {

using Lines = std::vector<std::string>;

TEST(LogBufferTest, TakeNewReturnsEachLineOnceAndKeepsMultilineEntriesWhole) {
  LogBuffer log;
  log.Write("one");
  log.Write("two\nstill two");
  EXPECT_EQ(log.TakeNew(), (Lines{"one", "two\nstill two"}));
  EXPECT_EQ(log.TakeNew(), Lines{});
  log.Write("three");
  EXPECT_EQ(log.TakeNew(), Lines{"three"});
  EXPECT_EQ(log.Lines(), (Lines{"one", "two\nstill two", "three"}));
}

TEST(LogBufferTest, AppendsToTheFileAndReportsOneThatCannotBeOpened) {
  const std::string path =
      (std::filesystem::path(::testing::TempDir()) / "log_append.txt").string();
  // Opening without append mode truncates, so a file left by a previous test run cannot disturb
  // the exact comparison below.
  std::ofstream(path) << "earlier run\n";
  {
    LogBuffer log(false, path);
    log.Write("a\nb");
    log.Write("c");
  }
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier run\na\nb\nc\n");

  // A file that cannot be opened does not stop the log from being built. The failure becomes its
  // first line, with the path in it.
  LogBuffer broken(false, "/nonexistent-dir/log.txt");
  ASSERT_EQ(broken.Lines().size(), 1u);
  EXPECT_NE(broken.Lines()[0].find("/nonexistent-dir/log.txt"), std::string::npos);
}

}  // namespace
}  // namespace dulcora
