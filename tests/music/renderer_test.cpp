/*
 * Tests BlockRenderer, which renders a loaded XmSong into interleaved 16-bit stereo blocks, and
 * the xmrender command-line tool. The songs are built with xmwriter and loaded through the
 * fixtures. The renderer tests check that block size changes nothing, that ticks fall on exact
 * frames reported through the tick observer, the position each renderBlock returns, and reset. The
 * tool tests run the built binary through std::system in a temporary folder per test, then check
 * its exit status, its messages and the fields of the WAV header it writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "fixtures.h"

#ifdef _WIN32
// On Windows std::system goes through cmd, whose redirections and quoting
// these command lines are not written for; the Windows tests run xmrender.exe
// themselves and compare its output with the Linux build's.
constexpr bool POSIX_SHELL = false;
static int exitStatus(int status) { return status; }
#else
#include <sys/wait.h>
constexpr bool POSIX_SHELL = true;
// Decodes a wait status into the process's exit code, or -1 when the process did not exit
// normally, for example when a signal ended it.
static int exitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
#endif

namespace {

using fixtures::cell;

// Two channels of notes, slides, envelopes, a tempo change and a ping-pong
// sample: enough that every part of the mixer is active across block edges.
xmwriter::Song busySong() {
  xmwriter::Sample wave;
  // 300 frames of a sine wave with a ping-pong loop from frame 40 to frame 239.
  for (int i = 0; i < 300; ++i) wave.frames.push_back(static_cast<int>(12000 * std::sin(i * 0.21)));
  wave.loop = xmwriter::Loop::PingPong;
  wave.loopStart = 40;
  wave.loopLength = 200;
  xmwriter::Song song = fixtures::basicSong(wave, 2);
  xmwriter::Instrument& instrument = song.instruments[0];
  instrument.volumeEnvelope = {{{0, 64}, {6, 20}, {12, 50}}, true, false, true, 0, 1, 2};
  instrument.vibratoType = 0;
  instrument.vibratoDepth = 8;
  instrument.vibratoRate = 20;
  song.patterns[0].rows = 16;
  song.orders = {0, 0};
  // Channel 0 gets a note on every second row, with rising pitch. Each cell lists note,
  // instrument, volume, effect and parameter, as the 0xF effect with 0x90 = 144 below shows.
  for (int row = 0; row < 16; row += 2) cell(song, 0, row, 0) = {static_cast<std::uint8_t>(40 + row), 1, 0, 0, 0x37};
  cell(song, 0, 0, 1) = {60, 1, 0xC0, 1, 0x03};
  cell(song, 0, 5, 1) = {64, 1, 0, 0xF, 0x90};  // 144 BPM
  cell(song, 0, 9, 1) = {0, 0, 0, 7, 0x8C};
  cell(song, 0, 12, 1) = {xmwriter::KEY_OFF, 0, 0, 0xF, 0x02};
  return song;
}

std::vector<std::int16_t> render(XmSong& song, int total, int block) {
  BlockRenderer renderer(song);
  std::vector<std::int16_t> out(2 * static_cast<std::size_t>(total));
  for (int done = 0; done < total; done += block)
    renderer.renderBlock(out.data() + 2 * done, std::min(block, total - done));
  return out;
}

TEST(BlockRenderer, BlocksOfAnySizeSoundLikeOneLongRender) {
  std::unique_ptr<XmSong> song = fixtures::load(busySong());
  ASSERT_NE(song, nullptr);
  const int total = 44100 * 3;
  std::vector<std::int16_t> whole = render(*song, total, total);
  int loud = 0;
  for (std::int16_t value : whole) loud += std::abs(value) > 1000;
  // More than a quarter of all values must exceed 1000 in magnitude, so an output that is nearly
  // silent cannot pass the comparison trivially.
  EXPECT_GT(loud, total / 4);  // the fixture really plays
  for (int block : {884, 1, 441, 765, 4096}) {
    std::vector<std::int16_t> pieces = render(*song, total, block);
    EXPECT_EQ(pieces, whole) << "block " << block;
  }
}

TEST(BlockRenderer, TicksFallOnExactFramesAcrossBlocks) {
  xmwriter::Song written = fixtures::basicSong();
  written.bpm = 144;
  // Row 0 plays at 144 BPM, 765 frames per tick, for 3 ticks; row 1 starts at frame 2295 and sets
  // 125 BPM. The tick that comes after it lands 882 frames later.
  cell(written, 0, 1, 0) = {0, 0, 0, 0xF, 125};  // from row 1 on: 882 frames per tick
  std::unique_ptr<XmSong> song = fixtures::load(written);
  BlockRenderer renderer(*song);
  std::vector<std::int64_t> frames;
  renderer.setTickObserver([&](const TickEvent& event) { frames.push_back(event.frame); });
  std::vector<std::int16_t> block(2 * 884);
  for (int i = 0; i < 6; ++i) renderer.renderBlock(block.data(), 884);
  std::vector<std::int64_t> expected = {0, 765, 1530, 2295};
  for (std::int64_t frame = 2295 + 882; frame < 6 * 884; frame += 882) expected.push_back(frame);
  EXPECT_EQ(frames, expected);
  // Six blocks of 884 frames make 5304 frames rendered.
  EXPECT_EQ(renderer.framesRendered(), 6 * 884);
}

TEST(BlockRenderer, ReportsThePositionReachedAtTheEndOfEachBlock) {
  xmwriter::Song written = fixtures::basicSong();
  written.bpm = 144;  // 765 frames per tick, 2295 per row
  std::unique_ptr<XmSong> song = fixtures::load(written);
  BlockRenderer renderer(*song);
  std::vector<std::int16_t> block(2 * 884);
  std::vector<int> rows;
  for (int i = 0; i < 6; ++i) {
    SongPosition position = renderer.renderBlock(block.data(), 884);
    EXPECT_EQ(position.order, 0);
    rows.push_back(position.row);
  }
  // Rows start at frames 0, 2295, 4590: blocks end at 884, 1768, 2652, ...
  EXPECT_EQ(rows, (std::vector<int>{0, 0, 1, 1, 1, 2}));
}

TEST(BlockRenderer, ResetStartsTheSongAgain) {
  std::unique_ptr<XmSong> song = fixtures::load(busySong());
  BlockRenderer renderer(*song);
  std::vector<std::int16_t> first(2 * 20000), second(2 * 20000);
  renderer.renderBlock(first.data(), 20000);
  renderer.reset();
  EXPECT_EQ(renderer.framesRendered(), 0);
  renderer.renderBlock(second.data(), 20000);
  // After reset the song starts again from its first frame and renders the same 20000 frames.
  EXPECT_EQ(first, second);
}

// xmrender, run as a user would.
class XmRenderTool : public ::testing::Test {
 protected:
  // Each test gets a folder of its own: ctest runs them as parallel processes.
  void SetUp() override {
    if (!POSIX_SHELL) GTEST_SKIP() << "needs a POSIX shell";
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // A random number is appended to the test name, so reruns and parallel runs do not share a
    // folder.
    folder = std::filesystem::path(::testing::TempDir()) /
             ("xmrender-" + std::string(test->name()) + "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    directory = folder.string() + "/";
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing in TearDown.
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path folder;
  std::string directory;
  std::string run(const std::string& arguments, int* status) {
    std::string output = directory + "xmrender_stdout.txt";
    // The tool's standard output and standard error both go to one file, which is read back as the
    // printed text.
    std::string command = std::string(XMRENDER_PATH) + " " + arguments + " > " + output + " 2>&1";
    *status = std::system(command.c_str());
    std::ifstream file(output);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  // Runs with `redirections` (e.g. "< in > out"); the exit code, or -1 when a signal ended it.
  int exitCode(const std::string& arguments) {
    // The arguments go to the shell as they are, so callers add their own redirections and pipes.
    int status = std::system((std::string(XMRENDER_PATH) + " " + arguments).c_str());
    return exitStatus(status);
  }
  std::string readText(const std::string& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  static std::uint32_t u32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // Reads a little-endian 32-bit WAV field. The top byte is cast before the shift so the
    // promoted int does not overflow.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
  }
};

TEST_F(XmRenderTool, RendersUntilTheSongReturnsAndPrintsTheTimeline) {
  xmwriter::Song written = fixtures::basicSong();
  written.bpm = 125;  // 882 frames per tick
  written.patterns.resize(2);
  written.patterns[0].rows = 4;
  written.patterns[1].rows = 2;
  written.orders = {0, 1, 0};
  written.restartPosition = 1;
  cell(written, 0, 0, 0) = {49, 1, 0, 0, 0};
  std::string module = directory + "timeline.xm", wav = directory + "timeline.wav";
  ASSERT_TRUE(xmwriter::saveXm(written, module));
  int status = 0;
  std::string printed = run(module + " " + wav + " --timeline", &status);
  EXPECT_EQ(status, 0) << printed;
  // Orders 0, 1, 0 play 4 + 2 + 4 rows of 3 ticks; the restart at order 1 is a return.
  EXPECT_EQ(printed, "order 0 row 0 at 0.000\norder 1 row 0 at 0.240\norder 2 row 0 at 0.360\n");
  std::vector<std::uint8_t> bytes = readFile(wav);
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  // The fields of the 44-byte WAV header: channels at byte 22, sample rate at 24, bits per sample
  // at 34 and data size at 40. Each stereo 16-bit frame takes 4 bytes.
  EXPECT_EQ(u32(bytes, 24), 44100u);
  EXPECT_EQ(bytes[22], 2);   // stereo
  EXPECT_EQ(bytes[34], 16);  // bits
  EXPECT_EQ(u32(bytes, 40), 10u * 3 * 882 * 4);
  EXPECT_EQ(bytes.size(), 44u + u32(bytes, 40));
}

TEST_F(XmRenderTool, APatternLoopStillCountingIsNotAReturn) {
  xmwriter::Song written = fixtures::basicSong();
  written.patterns[0].rows = 4;
  cell(written, 0, 1, 0) = {0, 0, 0, 0xE, 0x60};
  // The pattern loop repeats rows 1 to 2 once, so six rows play before the restart ends the
  // render.
  cell(written, 0, 2, 0) = {0, 0, 0, 0xE, 0x61};  // rows 0, 1, 2, 1, 2, 3, then the restart
  std::string module = directory + "loop.xm", wav = directory + "loop.wav";
  ASSERT_TRUE(xmwriter::saveXm(written, module));
  int status = 0;
  run(module + " " + wav, &status);
  EXPECT_EQ(status, 0);
  std::vector<std::uint8_t> bytes = readFile(wav);
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(u32(bytes, 40), 6u * 3 * 882 * 4);
}

TEST_F(XmRenderTool, SecondsLimitTheLength) {
  std::string module = directory + "seconds.xm", wav = directory + "seconds.wav";
  ASSERT_TRUE(xmwriter::saveXm(busySong(), module));
  int status = 0;
  run(module + " " + wav + " --seconds 0.5", &status);
  EXPECT_EQ(status, 0);
  std::vector<std::uint8_t> bytes = readFile(wav);
  ASSERT_GE(bytes.size(), 44u);
  // Half a second is 22050 frames of 4 bytes.
  EXPECT_EQ(u32(bytes, 40), 22050u * 4);
}

TEST_F(XmRenderTool, RejectsAFileThatIsNotAModuleAndLeavesNoOutput) {
  std::string module = directory + "broken.xm", wav = directory + "broken.wav";
  std::remove(wav.c_str());
  std::ofstream(module) << "Extended Modulo: not really";
  int status = 0;
  std::string printed = run(module + " " + wav, &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(printed.find("not an XM module"), std::string::npos) << printed;
  // A rejected input must not create the output file.
  EXPECT_FALSE(std::ifstream(wav).good());
  printed = run(directory + "missing.xm " + wav, &status);
  EXPECT_NE(status, 0);
  EXPECT_FALSE(std::ifstream(wav).good());
}

TEST_F(XmRenderTool, WritesOverAnExistingFileAsOverANewOne) {
  std::string module = directory + "over.xm", fresh = directory + "fresh.wav", over = directory + "over.wav";
  ASSERT_TRUE(xmwriter::saveXm(busySong(), module));
  std::remove(fresh.c_str());
  ASSERT_EQ(exitCode("--seconds 0.5 " + module + " " + fresh), 0);
  std::vector<std::uint8_t> expected = readFile(fresh);
  ASSERT_EQ(expected.size(), 44u + 22050u * 4);
  // A longer file is cut to the render's length, a shorter one grows.
  for (std::size_t oldSize : {expected.size() * 3, std::size_t{100}}) {
    std::ofstream(over, std::ios::binary) << std::string(oldSize, '\x5A');
    ASSERT_EQ(exitCode("--seconds 0.5 " + module + " " + over), 0);
    EXPECT_EQ(readFile(over), expected) << oldSize;
  }
}

struct BadCallCase {
  const char* name;
  const char* arguments;  // DIR is the test's temporary folder, MODULE a valid module
  const char* message;
};

TEST_F(XmRenderTool, EveryWrongCallEndsWithAMessageAndExitCode1) {
  std::string module = directory + "valid.xm";
  ASSERT_TRUE(xmwriter::saveXm(fixtures::basicSong(), module));
  const BadCallCase cases[] = {
      {"DirectoryAsInput", "DIR out.wav", "Is a directory"},
      {"DirectoryAsOutput", "MODULE DIR", "Is a directory"},
      {"MissingInput", "DIR/none.xm out.wav", "No such file"},
      {"OutputInAMissingFolder", "MODULE DIR/none/out.wav", "No such file"},
      {"UnknownOption", "--loud MODULE out.wav", "unknown option --loud"},
      {"SecondsWithoutANumber", "MODULE out.wav --seconds", "--seconds needs"},
      {"SecondsNotANumber", "--seconds=soon MODULE out.wav", "not \"soon\""},
      {"OneFileOnly", "MODULE", "usage:"},
      {"TimelineIntoTheWav", "--timeline MODULE -", "--timeline"},
  };
  for (const BadCallCase& c : cases) {
    std::string arguments = c.arguments;
    for (std::size_t at; (at = arguments.find("DIR")) != std::string::npos;)
      arguments.replace(at, 3, directory.substr(0, directory.size() - 1));
    for (std::size_t at; (at = arguments.find("MODULE")) != std::string::npos;) arguments.replace(at, 6, module);
    std::string errors = directory + "errors.txt";
    // Standard output is discarded; only the messages on standard error are checked, together with
    // exit code 1.
    EXPECT_EQ(exitCode(arguments + " > /dev/null 2> " + errors), 1) << c.name;
    EXPECT_NE(readText(errors).find(c.message), std::string::npos) << c.name << ": " << readText(errors);
  }
}

TEST_F(XmRenderTool, HelpAndVersionGoToStandardOutput) {
  std::string out = directory + "help.txt", errors = directory + "help_errors.txt";
  for (const char* option : {"--help", "-h"}) {
    EXPECT_EQ(exitCode(std::string(option) + " > " + out + " 2> " + errors), 0);
    EXPECT_EQ(readText(out).rfind("usage: xmrender", 0), 0u) << readText(out);
    EXPECT_EQ(readText(errors), "");
  }
  EXPECT_EQ(exitCode("--version > " + out + " 2> " + errors), 0);
  EXPECT_EQ(readText(out).rfind("xmrender ", 0), 0u);
  // Something must follow "xmrender " on the version line.
  EXPECT_GT(readText(out).size(), std::string("xmrender \n").size());
  EXPECT_EQ(readText(errors), "");
}

TEST_F(XmRenderTool, DashReadsStandardInputAndWritesStandardOutput) {
  std::string module = directory + "piped.xm", wav = directory + "piped.wav", direct = directory + "direct.wav";
  ASSERT_TRUE(xmwriter::saveXm(busySong(), module));
  // A "-" as input reads standard input and a "-" as output writes standard output; "--" below
  // ends the options.
  EXPECT_EQ(exitCode("--seconds=0.5 - - < " + module + " > " + wav), 0);
  EXPECT_EQ(exitCode("--seconds 0.5 -- " + module + " " + direct), 0);
  std::vector<std::uint8_t> piped = readFile(wav);
  ASSERT_GE(piped.size(), 44u);
  EXPECT_EQ(u32(piped, 40), 22050u * 4);  // a seekable standard output gets the real sizes
  EXPECT_EQ(piped, readFile(direct));
  // Into a pipe the sizes stay "unknown" and the data follows.
  EXPECT_EQ(exitCode("--seconds 0.5 " + module + " - | cat > " + wav), 0);
  piped = readFile(wav);
  ASSERT_EQ(piped.size(), 44u + 22050u * 4);
  // Into a pipe the data size field holds 0xFFFFFFFF - 36, while the audio after the 44-byte
  // header matches the direct render.
  EXPECT_EQ(u32(piped, 40), 0xFFFFFFFFu - 36);
  EXPECT_TRUE(std::equal(piped.begin() + 44, piped.end(), readFile(direct).begin() + 44));
}

}  // namespace

namespace {

TEST(RealModule, SolarWolfTunePlaysInTimeAndUnclipped) {
  std::ifstream file(std::string(MUSIC_MODULE_DIR) + "/aster2_sw.xm", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string error;
  std::unique_ptr<XmSong> song = fixtures::loadBytes(bytes, &error);
  ASSERT_NE(song, nullptr) << error;
  EXPECT_EQ(song->channelCount, 8);
  EXPECT_EQ(song->songLength, 24);
  EXPECT_EQ(song->instrumentCount, 6);
  EXPECT_TRUE(song->linearFrequencies());
  BlockRenderer renderer(*song);
  std::vector<std::int64_t> orderStarts;
  int lastOrder = -1;
  renderer.setTickObserver([&](const TickEvent& event) {
    // Records the frame of each row start whose order differs from the one seen at the previous
    // tick.
    if (event.rowStart && event.order != lastOrder) orderStarts.push_back(event.frame);
    lastOrder = event.order;
  });
  // Speed 3 and 120 BPM from the first row: 918 frames per tick, 64 rows per order.
  const int frames = 2 * 176256 + 884;
  std::vector<std::int16_t> pcm(2 * static_cast<std::size_t>(frames));
  for (int done = 0; done < frames; done += 884)
    renderer.renderBlock(pcm.data() + 2 * done, std::min(884, frames - done));
  EXPECT_EQ(orderStarts, (std::vector<std::int64_t>{0, 176256, 352512}));
  double energy = 0;
  int clipped = 0;
  for (std::int16_t value : pcm) {
    energy += static_cast<double>(value) * value;
    clipped += value == 32767 || value == -32768;
  }
  // The RMS of all values must exceed 1000 and no value may sit at the int16 limits.
  EXPECT_GT(std::sqrt(energy / static_cast<double>(pcm.size())), 1000.0);
  EXPECT_EQ(clipped, 0);
}

}  // namespace
