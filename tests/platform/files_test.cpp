// Files by UTF-8 name: folders and files whose names the Windows ANSI code
// pages cannot spell are created, listed, written and read back under the
// same names; standard streams switched to bytes write newlines as they are.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/image_file.h"

namespace {

const std::filesystem::path scratch = std::filesystem::path(::testing::TempDir()) / "te-files";

std::vector<char> readBack(const std::string& name) {
  std::vector<char> bytes;
  std::FILE* file = platform::openFile(name, "rb");
  if (!file) return bytes;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) bytes.push_back(static_cast<char>(c));
  std::fclose(file);
  return bytes;
}

class NamedFolder : public ::testing::TestWithParam<const char*> {};

TEST_P(NamedFolder, FilesKeepTheirNamesAndBytes) {
  const std::string folderName = GetParam();
  const std::filesystem::path folder = scratch / platform::filePath(folderName);
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  // The folder is listed under the name it was given.
  bool listed = false;
  for (const auto& entry : std::filesystem::directory_iterator(scratch))
    listed = listed || platform::fileName(entry.path().filename()) == folderName;
  EXPECT_TRUE(listed) << folderName;

  const std::string fileName = platform::fileName(folder / platform::filePath("песня.bin"));
  std::FILE* file = platform::openFile(fileName, "wb");
  ASSERT_NE(file, nullptr) << fileName;
  const std::string bytes(
      "a\nb\r\n\x1a"
      "c\0d",
      9);
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  EXPECT_EQ(std::fclose(file), 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / platform::filePath("песня.bin")));
  EXPECT_EQ(readBack(fileName), std::vector<char>(bytes.begin(), bytes.end()));

  // PNG files go through the same calls.
  platform::Image image;
  image.width = 3;
  image.height = 2;
  image.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  const std::string pngName = platform::fileName(folder / platform::filePath("кадр-é.png"));
  std::string error;
  ASSERT_TRUE(platform::writePng(pngName, image, error)) << error;
  platform::Image read;
  ASSERT_TRUE(platform::readPng(pngName, read, error)) << error;
  EXPECT_EQ(read.pixels, image.pixels);
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Names, NamedFolder, ::testing::Values("plain", "café", "кадры", "名前 with spaces"));

TEST(FileNames, RoundTripThroughPaths) {
  for (const std::string name : {"café/кадры", "a b", "ünïcødé.wav", "-"}) {
    EXPECT_EQ(platform::fileName(platform::filePath(name)), name);
  }
}

TEST(FileNames, MissingFilesAndFoldersFailToOpen) {
  const std::string missing = platform::fileName(scratch / platform::filePath("нет/файла.bin"));
  EXPECT_EQ(platform::openFile(missing, "rb"), nullptr);
  EXPECT_EQ(platform::openFile(missing, "wb"), nullptr);
}

// A stream opened as text (as the standard streams are on Windows) and then
// switched to bytes writes every byte as it is, with no CR before a newline.
TEST(StandardStreams, BinaryModeWritesNewlinesAsTheyAre) {
  std::filesystem::create_directories(scratch);
  const std::string name = platform::fileName(scratch / "text-then-binary.bin");
  std::FILE* file = platform::openFile(name, "w");
  ASSERT_NE(file, nullptr);
  platform::useBinaryMode(file);
  std::fputs("a\nb\n", file);
  std::fclose(file);
  EXPECT_EQ(readBack(name), (std::vector<char>{'a', '\n', 'b', '\n'}));
  std::filesystem::remove(platform::filePath(name));
}

}  // namespace
