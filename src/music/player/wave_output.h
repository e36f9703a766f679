// Live song output: loops a ring of blocks of about 20 ms on the sound device
// (100 blocks, 2 s, unless the device asks for a longer ring) and, from an
// output thread of its own, refills every block the device has passed a ring
// ahead, recording which order and row each block ends on.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "music/block_renderer.h"
#include "platform/audio_device.h"

// Frames per block: rate * 20 / 1000 + 3 rounded down to a multiple of 4
// (OUTPUT_BLOCK_FRAMES at OUTPUT_RATE); the ring holds ringMilliseconds / 20
// blocks (100 for the 2 s that most devices take).
struct BlockLayout {
  int blockFrames = 0;
  int ringFrames = 0;
  int ringBlocks = 0;
};
BlockLayout blockLayout(int rate, int ringMilliseconds = 2000);

class WaveOutput {
 public:
  static constexpr int POLL_MILLISECONDS = 5;

  // The device must outlive this object.
  explicit WaveOutput(platform::AudioDevice& device);
  WaveOutput(const WaveOutput&) = delete;
  WaveOutput& operator=(const WaveOutput&) = delete;
  ~WaveOutput();  // stops any playback and closes the device

  // Opens the device for S16 stereo at rate Hz (OUTPUT_RATE in the program) and
  // fixes the block layout. False when the device cannot be opened.
  bool openDevice(int rate);
  // Stops the device and releases it; harmless when nothing is open.
  void closeDevice();

  // Resets the song, mixes the whole ring (about 2 s) before the device
  // starts, then hands the refills to the output thread at the highest
  // priority it can get, or to the device where it calls them itself (a
  // browser). False for a null song or when no device is open.
  bool playSong(BlockSource* song);
  // Ends the output thread (a refill under way is finished first) and silences
  // the device. The last heard position stays for the queries. False only
  // for a null song.
  bool stopSong(BlockSource* song);

  // The order and row at the end of the block now heard: 0 for a null song
  // and before the first playSong, the last heard values after stopSong.
  int songOrder(const BlockSource* song) const;
  int songRow(const BlockSource* song) const;
  // Whether the device has played any of the song started by the last
  // playSong: its position has left 0. False when nothing plays.
  bool songHeard();

  int rate() const { return outputRate; }
  const BlockLayout& layout() const { return blocks; }
  bool playing() const { return thread.joinable() || refilledByDevice; }

 private:
  void outputThread(BlockSource& song);
  // Refills every block the device has played past, moving the heard block along.
  void refillPlayedBlocks(BlockSource& song);
  void fillBlock(BlockSource& song);
  void endThread();
  // The heard block's entry, packed as order << 8 | row; 0 without a table.
  unsigned heardEntry() const;

  platform::AudioDevice& device;
  bool deviceOpen = false;
  int outputRate = 0;  // Hz
  BlockLayout blocks;

  // Written by the main thread in playSong before the output thread starts,
  // then only by the output thread until it is joined.
  std::unique_ptr<platform::PcmRing> pcmRing;  // what the device plays
  std::vector<std::int16_t> blockPcm;          // one block, handed to the ring

  // Order << 8 | row at the end of each block: written by the output thread
  // (and by the prefill), read by the queries on the main thread. Allocated
  // by playSong and kept after stopSong, so the last heard position survives.
  std::vector<std::atomic<std::uint16_t>> positionTable;
  // Next block to refill, 0..ringBlocks-1: written by playSong's prefill and then
  // by the output thread only; read by the output thread.
  std::atomic<int> fillBlockIndex{0};
  // Block the device plays, 0..ringBlocks-1: written by playSong and the output
  // thread, read by the queries on the main thread.
  std::atomic<int> heardBlockIndex{0};
  // Written by the main thread (playSong, stopSong), read by the output thread
  // before each position poll.
  std::atomic<bool> stopRequested{false};
  // Written by the output thread around each refill; stopSong waits for false.
  std::atomic<bool> mixingNow{false};
  // Lowered by playSong before the thread starts, raised by the thread as its last act.
  std::atomic<bool> threadFinished{true};
  std::thread thread;
  // The device calls refillPlayedBlocks instead of a thread (main thread only).
  bool refilledByDevice = false;
};
