#include "music/player/wave_output.h"

#include "platform/clock.h"

namespace {

unsigned packPosition(SongPosition position) {
  return (static_cast<unsigned>(position.order) & 0xFFu) << 8 | (static_cast<unsigned>(position.row) & 0xFFu);
}

}  // namespace

BlockLayout blockLayout(int rate, int ringMilliseconds) {
  BlockLayout layout;
  if (rate <= 0 || ringMilliseconds < 40) return layout;
  layout.blockFrames = (rate * 20 / 1000 + 3) & ~3;
  layout.ringFrames = ringMilliseconds / 20 * layout.blockFrames;
  layout.ringBlocks = layout.blockFrames > 0 ? layout.ringFrames / layout.blockFrames : 0;
  return layout;
}

WaveOutput::WaveOutput(platform::AudioDevice& audioDevice) : device(audioDevice) {}

WaveOutput::~WaveOutput() { closeDevice(); }

bool WaveOutput::openDevice(int rate) {
  closeDevice();
  BlockLayout layout = blockLayout(rate, device.ringMilliseconds());
  if (layout.ringBlocks == 0) return false;
  if (!device.open(rate)) return false;
  deviceOpen = true;
  outputRate = rate;
  blocks = layout;
  return true;
}

void WaveOutput::closeDevice() {
  // A thread still polling a closed device would refill the whole ring at once.
  endThread();
  if (!deviceOpen) return;
  device.reset();
  device.close();
  deviceOpen = false;
}

bool WaveOutput::playSong(BlockSource* song) {
  if (song == nullptr) return false;
  stopSong(song);
  if (!deviceOpen) return false;

  song->restart();
  positionTable = std::vector<std::atomic<std::uint16_t>>(static_cast<std::size_t>(blocks.ringBlocks));
  pcmRing = std::make_unique<platform::PcmRing>(blocks.ringFrames);
  blockPcm.assign(static_cast<std::size_t>(blocks.blockFrames) * 2, 0);

  // The whole ring is mixed before anything is heard.
  fillBlockIndex.store(0);
  heardBlockIndex.store(0);
  do {
    fillBlock(*song);
  } while (fillBlockIndex.load() != 0);

  device.write(*pcmRing);
  stopRequested.store(false);
  if (device.callsRefill()) {
    // One thread for everything: the device's own calls take the place of the polls.
    refilledByDevice = true;
    device.setRefill([this, song] { refillPlayedBlocks(*song); });
    return true;
  }
  threadFinished.store(false);
  thread = std::thread([this, song] { outputThread(*song); });
  return true;
}

void WaveOutput::fillBlock(BlockSource& song) {
  int block = fillBlockIndex.load(std::memory_order_relaxed);
  SongPosition reached = song.renderBlock(blockPcm);
  positionTable[static_cast<std::size_t>(block)].store(static_cast<std::uint16_t>(packPosition(reached)),
                                                       std::memory_order_release);
  pcmRing->store(block * blocks.blockFrames, blockPcm);
  fillBlockIndex.store((block + 1) % blocks.ringBlocks, std::memory_order_relaxed);
}

void WaveOutput::refillPlayedBlocks(BlockSource& song) {
  std::uint64_t frames = device.positionBytes() / 4;
  int playingBlock = static_cast<int>(frames % static_cast<std::uint64_t>(blocks.ringFrames)) / blocks.blockFrames;
  while (fillBlockIndex.load(std::memory_order_relaxed) != playingBlock) {
    mixingNow.store(true);
    // The heard block moves on before the block just left is refilled, so
    // a query never sees that block's new entry (the position 2 s ahead).
    heardBlockIndex.store((heardBlockIndex.load(std::memory_order_relaxed) + 1) % blocks.ringBlocks,
                          std::memory_order_release);
    fillBlock(song);
    mixingNow.store(false);
  }
}

void WaveOutput::outputThread(BlockSource& song) {
  platform::raiseThreadPriority();
  while (!stopRequested.load(std::memory_order_acquire)) {
    refillPlayedBlocks(song);
    platform::sleepMilliseconds(POLL_MILLISECONDS);
  }
  threadFinished.store(true, std::memory_order_release);
}

void WaveOutput::endThread() {
  stopRequested.store(true, std::memory_order_release);
  if (refilledByDevice) {
    device.setRefill(nullptr);
    refilledByDevice = false;
  }
  while (mixingNow.load()) std::this_thread::yield();
  // Joining also waits for threadFinished, the thread's last act.
  if (thread.joinable()) thread.join();
}

bool WaveOutput::stopSong(BlockSource* song) {
  if (song == nullptr) return false;
  endThread();
  // The looping ring stops at once.
  if (deviceOpen) device.reset();
  return true;
}

unsigned WaveOutput::heardEntry() const {
  if (positionTable.empty()) return 0;
  // Re-read the heard block after reading its entry: if the thread moved on
  // in between, the entry may already be the refill of that block.
  for (;;) {
    int block = heardBlockIndex.load(std::memory_order_acquire);
    unsigned entry = positionTable[static_cast<std::size_t>(block)].load(std::memory_order_acquire);
    if (heardBlockIndex.load(std::memory_order_acquire) == block) return entry;
  }
}

int WaveOutput::songOrder(const BlockSource* song) const {
  if (song == nullptr) return 0;
  return static_cast<int>(heardEntry() >> 8);
}

int WaveOutput::songRow(const BlockSource* song) const {
  if (song == nullptr) return 0;
  return static_cast<int>(heardEntry() & 0xFFu);
}

bool WaveOutput::songHeard() { return playing() && device.positionBytes() > 0; }
