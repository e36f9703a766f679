#include "platform/audio_device.h"

#include <emscripten.h>

#include "platform/web/page.h"

// Web Audio: an AudioContext at the asked rate and a script processor node
// that copies the ring to the output on the page's thread. The node's buffer
// is long (16384 frames, about 0.37 s) so that a slow frame of the show does
// not starve it; what is heard is taken from the audio clock, not from how
// far the node has copied, so the length costs no accuracy.
//
// Module.teAudio (the page side): context, node, the ring's place in the
// heap, frames copied so far, for the last few buffers the context time at
// which each starts to play with the ring frame it starts at, and
// heardFrames(), which the page reads too.

EM_JS(int, te_audio_open, (int rate), {
  var Context = globalThis.AudioContext || globalThis.webkitAudioContext;
  if (!Context) return 0;
  var context;
  try {
    context = new Context({sampleRate: rate, latencyHint: 'playback'});
  } catch (error) {
    return 0;
  }
  if (context.sampleRate != rate) {
    context.close();
    return 0;
  }
  var node = context.createScriptProcessor(16384, 0, 2);
  var audio = {context: context, node: node, ring: 0, ringFrames: 0, copied: 0, marks: [], rate: rate};
  node.onaudioprocess = function(event) {
    _te_audio_refill();
    var left = event.outputBuffer.getChannelData(0);
    var right = event.outputBuffer.getChannelData(1);
    var frames = left.length;
    if (!audio.ring) {
      left.fill(0);
      right.fill(0);
      return;
    }
    audio.marks.push({time: event.playbackTime, frame: audio.copied, frames: frames});
    if (audio.marks.length > 8) audio.marks.shift();
    var base = audio.ring >> 1;
    var at = audio.copied % audio.ringFrames;
    for (var i = 0; i < frames; ++i) {
      left[i] = HEAP16[base + at * 2] / 32768;
      right[i] = HEAP16[base + at * 2 + 1] / 32768;
      if (++at == audio.ringFrames) at = 0;
    }
    audio.copied += frames;
  };
  // Frames of the ring heard so far: the context time now at the loudspeaker
  // (getOutputTimestamp, carried forward to this moment), placed in the
  // buffer that plays then. Never past what has been copied.
  audio.heardFrames = function() {
    if (!audio.ring || audio.marks.length == 0) return 0;
    var now = context.currentTime - (context.outputLatency || context.baseLatency || 0);
    if (context.getOutputTimestamp && context.state == 'running') {
      var stamp = context.getOutputTimestamp();
      if (stamp.performanceTime > 0) now = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
    }
    var mark = null;
    for (var i = 0; i < audio.marks.length; ++i) {
      if (audio.marks[i].time <= now) mark = audio.marks[i];
    }
    if (!mark) return audio.marks[0].frame;
    var into = Math.floor((now - mark.time) * audio.rate);
    return mark.frame + Math.max(0, Math.min(mark.frames, into));
  };
  node.connect(context.destination);
  Module.teAudio = audio;
  return 1;
});

EM_JS(void, te_audio_play, (const void* samples, int frames), {
  var audio = Module.teAudio;
  if (!audio) return;
  audio.ring = samples;
  audio.ringFrames = frames;
  audio.copied = 0;
  audio.marks = [];
});

EM_JS(double, te_audio_heard_frames, (), {
  var audio = Module.teAudio;
  return audio ? audio.heardFrames() : 0;
});

EM_JS(void, te_audio_reset, (), {
  var audio = Module.teAudio;
  if (!audio) return;
  audio.ring = 0;
  audio.copied = 0;
  audio.marks = [];
});

EM_JS(void, te_audio_close, (), {
  var audio = Module.teAudio;
  if (!audio) return;
  audio.node.onaudioprocess = null;
  audio.node.disconnect();
  audio.context.close();
  Module.teAudio = null;
});

namespace platform {
namespace {

class WebAudioDevice;
WebAudioDevice* openDevice = nullptr;  // the page has one sound output

class WebAudioDevice : public AudioDevice {
 public:
  ~WebAudioDevice() override { close(); }

  bool open(int rate) override {
    close();
    if (!te_audio_open(rate)) return false;
    openDevice = this;
    return true;
  }

  void write(const PcmRing& ring) override {
    if (openDevice != this) return;
    te_audio_play(ring.sharedSamples(), ring.frames());
  }

  std::uint64_t positionBytes() override {
    if (openDevice != this) return 0;
    return static_cast<std::uint64_t>(te_audio_heard_frames()) * 4;
  }

  void reset() override {
    if (openDevice == this) te_audio_reset();
  }

  void close() override {
    if (openDevice != this) return;
    refill = nullptr;
    te_audio_close();
    openDevice = nullptr;
  }

  bool callsRefill() const override { return true; }
  void setRefill(std::function<void()> refillCall) override { refill = std::move(refillCall); }

  void runRefill() {
    if (refill) refill();
  }

 private:
  std::function<void()> refill;
};

}  // namespace

namespace web {

void refillSound() {
  if (openDevice) openDevice->runRefill();
}

}  // namespace web

std::unique_ptr<AudioDevice> createSystemAudioDevice() { return std::make_unique<WebAudioDevice>(); }

}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE void te_audio_refill() { platform::web::refillSound(); }
