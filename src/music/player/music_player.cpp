#include "music/player/music_player.h"

#include "music/block_renderer.h"
#include "platform/resources.h"

// The song's replay and mixer as the output thread sees them.
class MusicPlayer::RendererSource : public BlockSource {
 public:
  RendererSource(XmSong& song, int rate) : renderer(song, rate) {}
  void restart() override { renderer.reset(); }
  SongPosition renderBlock(std::span<std::int16_t> pcm) override {
    return renderer.renderBlock(pcm.data(), static_cast<int>(pcm.size() / 2));
  }

 private:
  BlockRenderer renderer;
};

MusicPlayer::MusicPlayer() : MusicPlayer(platform::createSystemAudioDevice(), &platform::findResource) {}

MusicPlayer::MusicPlayer(std::unique_ptr<platform::AudioDevice> audioDevice, MemoryBlockLookup moduleLookup)
    : modules(moduleLookup), device(std::move(audioDevice)), output(*device) {}

MusicPlayer::~MusicPlayer() = default;

bool MusicPlayer::init() {
  setMemoryBlockLookup(modules);
  setFileCallbacks(memoryOpen, memoryClose, memoryRead, memorySeek, memoryTell);
  if (!fileCallbacksRegistered()) return false;
  return output.openDevice(RATE);
}

bool MusicPlayer::load(const char* name) {
  // A song being replaced must not be playing.
  if (source) output.stopSong(source.get());
  source.reset();
  song = loadSong(name);
  if (!song) return false;
  source = std::make_unique<RendererSource>(*song, RATE);
  return true;
}

void MusicPlayer::play() {
  if (source) output.playSong(source.get());
}

void MusicPlayer::stop() {
  output.stopSong(source.get());
  output.closeDevice();
}

int MusicPlayer::order() { return output.songOrder(source.get()); }

int MusicPlayer::row() { return output.songRow(source.get()); }

bool MusicPlayer::heard() { return output.songHeard(); }
