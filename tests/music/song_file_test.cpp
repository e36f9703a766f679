/*
 * Tests the in-memory file layer and the song-file wrapper built on it. memoryOpen asks the lookup
 * installed with setMemoryBlockLookup for a named byte block, and memoryRead, memorySeek and
 * memoryTell move through that block; an unknown name gives an empty file. The fixture installs
 * testBlocks before each test and afterwards clears both the lookup and the file callbacks, since
 * both are global settings. The last test registers the memory functions as callbacks and loads an
 * XM written by xmwriter through loadSong.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "case_names.h"
#include "fixtures.h"
#include "music/song_file.h"

namespace {

const std::uint8_t THREE_BYTES[] = {10, 20, 30};
// The load test fills this buffer, and testBlocks serves it under the name MODULE.
std::vector<std::uint8_t> moduleBytes;

// The fixture installs this block lookup; any name other than THREE or MODULE gets an empty span.
std::span<const std::uint8_t> testBlocks(std::string_view name) {
  if (name == "THREE") return THREE_BYTES;
  if (name == "MODULE") return moduleBytes;
  return {};
}

// The guard opens a named memory file and closes it when it leaves scope; file() casts the opaque
// handle back to its MemoryFile.
struct MemoryFileGuard {
  explicit MemoryFileGuard(const char* name) : handle(memoryOpen(name)) {}
  ~MemoryFileGuard() { memoryClose(handle); }
  MemoryFile& file() { return *static_cast<MemoryFile*>(handle); }
  void* handle;
};

class MemoryFileTest : public ::testing::Test {
 protected:
  void SetUp() override { setMemoryBlockLookup(testBlocks); }
  void TearDown() override {
    setMemoryBlockLookup(nullptr);
    setFileCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
  }
};

TEST_F(MemoryFileTest, UnknownNameOpensAnEmptyFile) {
  MemoryFileGuard guard("NOPE");
  ASSERT_NE(guard.handle, nullptr);
  EXPECT_EQ(guard.file().size, 0u);
  std::uint8_t byte = 0xEE;
  EXPECT_EQ(memoryRead(&byte, 1, guard.handle), 0u);
  // A read with nothing left leaves the buffer untouched.
  EXPECT_EQ(byte, 0xEE);
}

TEST_F(MemoryFileTest, ReadsAreShortenedAtTheEnd) {
  MemoryFileGuard guard("THREE");
  std::array<std::uint8_t, 8> buffer{};
  EXPECT_EQ(memoryRead(buffer.data(), 2, guard.handle), 2u);
  EXPECT_EQ(buffer[0], 10);
  EXPECT_EQ(buffer[1], 20);
  EXPECT_EQ(memoryRead(buffer.data(), 5, guard.handle), 1u);  // crosses the end
  EXPECT_EQ(buffer[0], 30);
  EXPECT_EQ(memoryTell(guard.handle), 3u);
  EXPECT_EQ(memoryRead(buffer.data(), 5, guard.handle), 0u);  // starts at the end
  // A count so large that position + count wraps past 2^32 is shortened too.
  memorySeek(guard.handle, 1, 0);
  // From position 1 only two bytes remain, so two is the count returned.
  EXPECT_EQ(memoryRead(buffer.data(), 0xFFFFFFFFu, guard.handle), 2u);
  EXPECT_EQ(buffer[0], 20);
}

struct SeekCase {
  std::uint32_t start;
  std::int32_t offset;
  int mode;
  std::uint32_t expected;
};

// This lets testsupport::PrintedName build case names from the start, offset and mode.
void PrintTo(const SeekCase& c, std::ostream* out) {
  *out << "from " << c.start << " by " << c.offset << " mode " << c.mode;
}

class MemorySeekTest : public MemoryFileTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(MemorySeekTest, LandsInsideOrAtTheEnd) {
  const SeekCase& c = GetParam();
  MemoryFileGuard guard("THREE");
  // The position is set directly so that each case starts where it says.
  guard.file().position = c.start;
  memorySeek(guard.handle, c.offset, c.mode);
  EXPECT_EQ(memoryTell(guard.handle), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, MemorySeekTest,
                         ::testing::Values(SeekCase{0, 2, 0, 2}, SeekCase{0, 5, 0, 3},       // past the end
                                           SeekCase{1, 1, 1, 2}, SeekCase{2, -1, 1, 1},      // relative
                                           SeekCase{1, -2, 1, 3},                            // below zero: end
                                           SeekCase{0, -1, 2, 2}, SeekCase{0, 0, 2, 3},      // from the end
                                           SeekCase{0, -4, 2, 3},                            // wraps: end
                                           SeekCase{1, 0, 3, 1}, SeekCase{1, 0, 0x100, 0}),  // mode's low byte only
                         testsupport::PrintedName());

TEST_F(MemoryFileTest, CallbacksRegisterOnlyAsACompleteSet) {
  setFileCallbacks(memoryOpen, memoryClose, memoryRead, memorySeek, memoryTell);
  EXPECT_TRUE(fileCallbacksRegistered());
  // With one callback null the set counts as not registered, and opening a song file then gives
  // nullptr.
  setFileCallbacks(memoryOpen, memoryClose, nullptr, memorySeek, memoryTell);
  EXPECT_FALSE(fileCallbacksRegistered());
  EXPECT_EQ(songFileOpen("THREE"), nullptr);
}

TEST_F(MemoryFileTest, SongFileLayerToleratesANullFile) {
  std::uint8_t byte = 0;
  // Each call with a null file returns 0 or does nothing instead of failing.
  EXPECT_EQ(songFileRead(&byte, 1, nullptr), 0u);
  EXPECT_EQ(songFileTell(nullptr), 0u);
  songFileSeek(nullptr, 4, 0);
  songFileClose(nullptr);
}

TEST_F(MemoryFileTest, LoadSongByNameReadsTheRegisteredBlock) {
  setFileCallbacks(memoryOpen, memoryClose, memoryRead, memorySeek, memoryTell);
  // basicSong has one channel and is written as XM bytes that the loader reads back.
  moduleBytes = xmwriter::writeXm(fixtures::basicSong());
  std::string error;
  std::unique_ptr<XmSong> song = loadSong("MODULE", &error);
  ASSERT_NE(song, nullptr) << error;
  EXPECT_EQ(song->channelCount, 1);
  // A missing block is an empty file, which fails the signature check.
  EXPECT_EQ(loadSong("MISSING", &error), nullptr);
  EXPECT_NE(error.find("Extended Module"), std::string::npos);
}

}  // namespace
