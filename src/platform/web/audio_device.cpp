#include "platform/audio_device.h"

#include <emscripten.h>

#include "platform/web/page.h"

// Web Audio: an AudioContext at the asked rate, and one of two outputs.
//
// - An AudioWorklet (where the page is a secure context and the browser has
//   one): its processor plays blocks of the ring that the page's thread hands
//   it by message, on the browser's audio thread, so a busy or stalled page
//   loses no sound while the blocks handed over last. After every few render
//   quanta it sends back which frames it played at which context time; a
//   message that arrives wakes the refill, so the sound is fed even while
//   the page gets no animation frames (a hidden tab). The processor is a
//   script made in a Blob, so the page needs no file of its own for it.
// - Otherwise a script processor node that copies the ring to the output on
//   the page's thread, in long buffers (16384 frames, about 0.37 s) so that a
//   slow frame of the show does not starve it.
//
// Either way what is heard is taken from the audio clock (the context time
// now at the loudspeaker) placed among the marks "this context time plays
// that frame", and it never passes a frame that was actually played: frames
// the output had to make up as silence are not counted.
//
// Module.teAudio (the page side): context, node, mode ('worklet' or
// 'script'), rate, the ring's place in the heap, frames handed to the output,
// the marks, heardFrames(), which the page reads too, and (worklet) the
// frames of silence played in the middle of the song so far, gapFrames.

// clang-format off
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
  var audio = {context: context, node: null, port: null, mode: "", ring: 0, ringFrames: 0, copied: 0, marks: [],
               rate: rate, generation: 0, gapFrames: 0, heardMost: 0};

  function addMark(mark) {
    audio.marks.push(mark);
    if (audio.marks.length > 600) audio.marks.splice(0, 100);
  }

  // Frames of the ring heard so far: the context time now at the loudspeaker
  // (getOutputTimestamp, carried forward to this moment, but never past the
  // context's own time: a stamp taken before the page and its audio were
  // frozen would carry it past sound that has yet to play), placed in the
  // stretch of played frames that sounds then. It never goes back: the
  // refill would take a step back across a block's start for a whole lap.
  audio.heardFrames = function() {
    if (!audio.ring || audio.marks.length == 0) return 0;
    var now = context.currentTime - (context.outputLatency || context.baseLatency || 0);
    if (context.getOutputTimestamp && context.state == 'running') {
      var stamp = context.getOutputTimestamp();
      if (stamp.performanceTime > 0) {
        now = Math.min(context.currentTime,
                       stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000);
      }
    }
    var mark = null;
    for (var i = audio.marks.length - 1; i >= 0 && !mark; --i) {
      if (audio.marks[i].time <= now) mark = audio.marks[i];
    }
    var heard = audio.marks[0].frame;
    if (mark) heard = mark.frame + Math.max(0, Math.min(mark.frames, Math.floor((now - mark.time) * audio.rate)));
    audio.heardMost = Math.max(audio.heardMost, heard);
    return audio.heardMost;
  };

  // Worklet: hands the processor the ring's frames from what it already has
  // up to `limit` (absolute frames since play), as 16-bit blocks it owns.
  audio.handOver = function(limit) {
    if (!audio.port || !audio.ring) return;
    var count = Math.floor(limit) - audio.copied;
    if (count <= 0) return;
    var pcm = new Int16Array(count * 2);
    var base = audio.ring >> 1;
    var at = audio.copied % audio.ringFrames;
    for (var done = 0; done < count;) {
      var run = Math.min(count - done, audio.ringFrames - at);
      pcm.set(HEAP16.subarray(base + at * 2, base + (at + run) * 2), done * 2);
      done += run;
      at = 0;
    }
    audio.port.postMessage({generation: audio.generation, pcm: pcm}, [pcm.buffer]);
    audio.copied += count;
  };

  function useScriptProcessor() {
    var node = context.createScriptProcessor(16384, 0, 2);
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
      addMark({time: event.playbackTime, frame: audio.copied, frames: frames});
      var base = audio.ring >> 1;
      var at = audio.copied % audio.ringFrames;
      for (var i = 0; i < frames; ++i) {
        left[i] = HEAP16[base + at * 2] / 32768;
        right[i] = HEAP16[base + at * 2 + 1] / 32768;
        if (++at == audio.ringFrames) at = 0;
      }
      audio.copied += frames;
    };
    node.connect(context.destination);
    audio.node = node;
    audio.mode = 'script';
    audio.gapFrames = null;
  }

  // The processor: a queue of 16-bit stereo blocks, played in order; silence
  // when it runs dry. Every 8 render quanta (about 23 ms at 44100 Hz) it
  // reports [context time, first frame, frames played] for each quantum, the
  // frames still queued after them (they play on without a break: the page
  // may count them heard as the context's time passes, even when the report
  // reaches it late) and the frames of silence it had to play since the
  // song's first frame (a gap in the song).
  var processor = "class TeSongOutput extends AudioWorkletProcessor {\n" +
    "  constructor() {\n" +
    "    super();\n" +
    "    this.generation = 0; this.restart();\n" +
    "    this.port.onmessage = (event) => {\n" +
    "      const data = event.data;\n" +
    "      if (data.generation !== this.generation) { this.generation = data.generation; this.restart(); }\n" +
    "      if (data.pcm) { this.queue.push(data.pcm); this.queued += data.pcm.length / 2; }\n" +
    "    };\n" +
    "  }\n" +
    "  restart() { this.queue = []; this.offset = 0; this.queued = 0; this.played = 0; this.gaps = 0; this.marks = []; }\n" +
    "  process(inputs, outputs) {\n" +
    "    const left = outputs[0][0], right = outputs[0][1] || left;\n" +
    "    const frames = left.length, first = this.played;\n" +
    "    let at = 0;\n" +
    "    while (at < frames && this.queue.length) {\n" +
    "      const block = this.queue[0];\n" +
    "      const run = Math.min(block.length / 2 - this.offset, frames - at);\n" +
    "      for (let i = 0, j = this.offset * 2; i < run; ++i, j += 2) {\n" +
    "        left[at + i] = block[j] / 32768; right[at + i] = block[j + 1] / 32768;\n" +
    "      }\n" +
    "      at += run; this.offset += run;\n" +
    "      if (this.offset * 2 >= block.length) { this.queue.shift(); this.offset = 0; }\n" +
    "    }\n" +
    "    for (let i = at; i < frames; ++i) { left[i] = 0; right[i] = 0; }\n" +
    "    if (this.played + at > 0) this.gaps += frames - at;\n" +
    "    this.played += at; this.queued -= at;\n" +
    "    this.marks.push(currentTime, first, at);\n" +
    "    if (this.marks.length >= 24) {\n" +
    "      this.port.postMessage({generation: this.generation, marks: this.marks,\n" +
    "                            queued: at == frames ? this.queued : 0, gaps: this.gaps});\n" +
    "      this.marks = [];\n" +
    "    }\n" +
    "    return true;\n" +
    "  }\n" +
    "}\n" +
    "registerProcessor('te-song-output', TeSongOutput);\n";

  function useWorklet() {
    var url = URL.createObjectURL(new Blob([processor], {type: 'text/javascript'}));
    audio.mode = 'worklet-loading';
    return context.audioWorklet.addModule(url).then(function() {
      URL.revokeObjectURL(url);
      if (Module.teAudio !== audio) return;
      var node = new AudioWorkletNode(context, 'te-song-output',
                                      {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2]});
      node.port.onmessage = function(event) {
        var data = event.data;
        if (data.generation !== audio.generation || !audio.ring) return;
        for (var i = 0; i < data.marks.length; i += 3) {
          var last = i + 3 == data.marks.length;
          addMark({time: data.marks[i], frame: data.marks[i + 1],
                   frames: data.marks[i + 2] + (last ? data.queued : 0)});
        }
        audio.gapFrames = data.gaps;
        _te_audio_refill();
      };
      node.connect(context.destination);
      audio.node = node;
      audio.port = node.port;
      audio.mode = 'worklet';
      // A song handed over before the processor was there starts now.
      audio.port.postMessage({generation: audio.generation});
      _te_audio_refill();
    }, function(error) {
      URL.revokeObjectURL(url);
      if (Module.teAudio !== audio) return;
      console.warn('sound: no AudioWorklet (' + error + '), the sound is played on the page thread');
      useScriptProcessor();
    });
  }

  if (globalThis.isSecureContext && context.audioWorklet && typeof AudioWorkletNode == 'function') {
    useWorklet();
  } else {
    useScriptProcessor();
  }
  Module.teAudio = audio;
  return 1;
});
// clang-format on

// clang-format off
EM_JS(void, te_audio_play, (const void* samples, int frames), {
  var audio = Module.teAudio;
  if (!audio) return;
  audio.ring = samples;
  audio.ringFrames = frames;
  audio.copied = 0;
  audio.marks = [];
  audio.heardMost = 0;
  audio.gapFrames = audio.mode == "script" ? null : 0;  // the script processor does not count them
  audio.generation += 1;
  if (audio.port) audio.port.postMessage({generation: audio.generation});
});
// clang-format on

// clang-format off
EM_JS(double, te_audio_heard_frames, (), {
  var audio = Module.teAudio;
  return audio ? audio.heardFrames() : 0;
});
// clang-format on

// After a refill at `heard` frames, every frame from there to nearly a whole
// ring ahead holds the song: the refill rewrote every block but the one being
// heard. An eighth of the ring is left out, more than any block.
// clang-format off
EM_JS(void, te_audio_hand_over, (double heard), {
  var audio = Module.teAudio;
  if (audio && audio.ring) audio.handOver(heard + audio.ringFrames - Math.ceil(audio.ringFrames / 8));
});
// clang-format on

// clang-format off
EM_JS(void, te_audio_reset, (), {
  var audio = Module.teAudio;
  if (!audio) return;
  audio.ring = 0;
  audio.copied = 0;
  audio.marks = [];
  audio.heardMost = 0;
  audio.generation += 1;
  if (audio.port) audio.port.postMessage({generation: audio.generation});
});
// clang-format on

// clang-format off
EM_JS(void, te_audio_close, (), {
  var audio = Module.teAudio;
  if (!audio) return;
  if (audio.node) {
    if (audio.port) audio.port.onmessage = null;
    else audio.node.onaudioprocess = null;
    audio.node.disconnect();
  }
  audio.context.close();
  Module.teAudio = null;
});
// clang-format on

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
    refilledAt = 0.0;
    te_audio_hand_over(refilledAt);
  }

  std::uint64_t positionBytes() override {
    if (openDevice != this) return 0;
    double heard = te_audio_heard_frames();
    if (refilling) refilledAt = heard;
    return static_cast<std::uint64_t>(heard) * 4;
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
  // The page's thread is the refill's, and a page's thread can be busy for
  // seconds (a slow machine, a long script): the worklet gets about 5 s ahead.
  int ringMilliseconds() const override { return 6000; }
  void setRefill(std::function<void()> refillCall) override { refill = std::move(refillCall); }

  // The refill, then what it made goes to the output (the worklet's; the
  // script processor copies from the ring by itself).
  void runRefill() {
    if (!refill) return;
    refilling = true;
    refill();
    refilling = false;
    te_audio_hand_over(refilledAt);
  }

 private:
  std::function<void()> refill;
  bool refilling = false;
  double refilledAt = 0.0;  // the heard frame the last refill went by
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
