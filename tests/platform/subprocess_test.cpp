// Child programs: arguments arrive exactly as given (no shell, no splitting,
// quotes and backslashes intact), a large input goes through the pipe whole,
// the exit code comes back, and a child that stops reading is reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/subprocess.h"

namespace {

std::string scratchPath(const std::string& name) {
  return (std::filesystem::path(::testing::TempDir()) / ("te-subprocess-" + name)).string();
}

std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  std::string content = text.str();
  std::erase(content, '\r');
  return content;
}

// Arguments that a command line built carelessly would split, join or strip.
const std::vector<std::string> AWKWARD_ARGUMENTS = {
    "plain",      "two words",          "",          "\"quoted\"",  "back\\slash",
    "trailing\\", "both \\\"kinds\\\"", "a;b|c&d>e", "$HOME %PATH%"};

TEST(ChildProcess, PassesArgumentsVerbatimAndTakesItsWholeInput) {
  std::vector<std::string> arguments = {CHILD_HELPER_PATH, "7"};
  arguments.insert(arguments.end(), AWKWARD_ARGUMENTS.begin(), AWKWARD_ARGUMENTS.end());
  std::string log = scratchPath("log.txt");
  platform::ChildProcess child;
  std::string error;
  ASSERT_TRUE(child.start(arguments, log, error)) << error;
  EXPECT_TRUE(child.running());

  // 3 MiB in frame-sized writes: more than any pipe buffer holds.
  std::string chunk(640 * 480 * 3 / 64, 'x');
  unsigned long sent = 0, sum = 0;
  for (int i = 0; i < 3 * 1024 * 1024 / static_cast<int>(chunk.size()); ++i) {
    chunk[static_cast<std::size_t>(i) % chunk.size()] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(child.write(chunk.data(), chunk.size()));
    sent += chunk.size();
    for (char c : chunk) sum += static_cast<unsigned char>(c);
  }
  EXPECT_EQ(child.finish(), 7);
  EXPECT_FALSE(child.running());

  std::string expected = "[7]\n";
  for (const std::string& argument : AWKWARD_ARGUMENTS) expected += "[" + argument + "]\n";
  expected += "read " + std::to_string(sent) + " bytes, sum " + std::to_string(sum) + "\n";
  EXPECT_EQ(fileText(log), expected);
  std::filesystem::remove(log);
}

TEST(ChildProcess, WritingToAChildThatHasGoneFails) {
  std::string log = scratchPath("gone.txt");
  platform::ChildProcess child;
  std::string error;
  ASSERT_TRUE(child.start({CHILD_HELPER_PATH, "3", "--no-input"}, log, error)) << error;
  std::string chunk(1 << 16, 'y');
  bool refused = false;
  // The child exits at once; within a few pipe-fulls the writes must fail.
  for (int i = 0; i < 1000 && !refused; ++i) refused = !child.write(chunk.data(), chunk.size());
  EXPECT_TRUE(refused);
  EXPECT_EQ(child.finish(), 3);
  std::filesystem::remove(log);
}

TEST(ChildProcess, AProgramThatDoesNotExistIsReported) {
  platform::ChildProcess child;
  std::string error;
  EXPECT_FALSE(child.start({"te-no-such-program-here"}, "", error));
  EXPECT_NE(error.find("te-no-such-program-here"), std::string::npos) << error;
  EXPECT_FALSE(child.running());
  EXPECT_FALSE(child.write("x", 1));
  EXPECT_EQ(child.finish(), -1);
  EXPECT_FALSE(child.start({}, "", error));
}

TEST(RunProgram, ReturnsTheExitCode) {
  std::string log = scratchPath("run.txt");
  EXPECT_EQ(platform::runProgram({CHILD_HELPER_PATH, "5", "two words"}, log), 5);
  EXPECT_EQ(fileText(log), "[5]\n[two words]\nread 0 bytes, sum 0\n");
  EXPECT_EQ(platform::runProgram({"te-no-such-program-here"}, ""), -1);
  std::filesystem::remove(log);
}

TEST(ProgramAvailable, FindsOnlyProgramsOnThePath) {
  EXPECT_FALSE(platform::programAvailable("te-no-such-program-here"));
  EXPECT_FALSE(platform::programAvailable(""));
  EXPECT_FALSE(platform::programAvailable("folder/program"));
}

}  // namespace
