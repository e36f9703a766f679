/*
 * Turns an instrument recipe into one mono float sample and then into integer frames.
 * renderInstrument first checks the synth name and its parameter names against a fixed table. It
 * then works out the frame count, the tuning and, for loops, the loop length. Next it dispatches
 * to one of the renderers, each built from a name-seeded Noise source, the state-variable Filter
 * and the band-limited oscillators. Finally it crossfades or fades the tail and scales the peak to
 * the recipe's gain. quantise runs afterwards to produce 8- or 16-bit values.
 */
#include "songgen/synth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

namespace songgen {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

// xorshift32 noise seeded from the instrument's name, so each instrument has its own grain.
class Noise {
 public:
  explicit Noise(const std::string& seed) {
    // Hashes the name into the state, so the same name always gives the same noise sequence. A
    // zero state is replaced because xorshift never leaves zero.
    for (char c : seed) state_ = state_ * 31 + static_cast<unsigned char>(c);
    if (state_ == 0) state_ = 1;
  }
  double next() {  // -1..1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Dividing by 2^31 and subtracting 1 maps the full unsigned range onto -1 up to just under 1.
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_ = 2463534242u;
};

// Topology-preserving state-variable filter; cutoff in Hz, resonance 0.5 (none) .. 20.
class Filter {
 public:
  explicit Filter(double rate) : rate_(rate) {}
  void set(double cutoff, double resonance) {
    // The upper bound of 0.45 × rate keeps tan() below its pole at half the rate. A resonance
    // below 0.5 is treated as 0.5, so k_ never exceeds 2.
    cutoff = std::clamp(cutoff, 10.0, rate_ * 0.45);
    g_ = std::tan(std::numbers::pi * cutoff / rate_);
    k_ = 1.0 / std::max(resonance, 0.5);
  }
  // Callers read low, band and high after each call; they hold the outputs for the most recent
  // input only.
  void process(double input) {
    double v3 = input - ic2_;
    double v1 = (ic1_ + g_ * v3) / (1.0 + g_ * (g_ + k_));
    double v2 = ic2_ + g_ * v1;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    low = v2;
    band = v1;
    high = input - k_ * v1 - v2;
  }
  double low = 0, band = 0, high = 0;

 private:
  double rate_;
  double g_ = 0, k_ = 2;
  double ic1_ = 0, ic2_ = 0;
};

// Subtracting this residual from a naive saw smooths the jump at the phase wrap. Only samples
// within one increment either side of the wrap are changed.
double polyBlep(double phase, double increment) {
  if (phase < increment) {
    double t = phase / increment;
    return t + t - t * t - 1.0;
  }
  if (phase > 1.0 - increment) {
    double t = (phase - 1.0) / increment;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// One band-limited oscillator; phase 0..1.
double oscillator(const std::string& waveform, double phase, double increment) {
  // Any waveform name not matched here falls through to the saw.
  if (waveform == "sine") return std::sin(TWO_PI * phase);
  if (waveform == "triangle") return 1.0 - 4.0 * std::fabs(phase - 0.5);
  // A square jumps at phase 0 and at phase 0.5, so it gets one correction at each edge.
  if (waveform == "square") {
    double value = phase < 0.5 ? 1.0 : -1.0;
    value += polyBlep(phase, increment);
    double shifted = phase + 0.5;
    if (shifted >= 1.0) shifted -= 1.0;
    return value - polyBlep(shifted, increment);
  }
  return 2.0 * phase - 1.0 - polyBlep(phase, increment);  // saw
}

double parameter(const InstrumentRecipe& recipe, const char* name, double fallback) {
  auto found = recipe.parameters.find(name);
  return found == recipe.parameters.end() ? fallback : found->second;
}

// Dividing by tanh(drive) keeps an input of ±1 at ±1, so drive changes the shape but not the
// full-scale level. A drive of zero or less bypasses the shaping.
double shapedDrive(double value, double drive) {
  if (drive <= 0.0) return value;
  return std::tanh(value * drive) / std::tanh(drive);
}

std::vector<float> renderKick(const InstrumentRecipe& recipe, int frames) {
  double rate = recipe.rate;
  double start = parameter(recipe, "start", 180), end = parameter(recipe, "end", 48);
  double sweep = parameter(recipe, "sweep", 0.03), decay = parameter(recipe, "decay", 0.3);
  double click = parameter(recipe, "click", 0.3), drive = parameter(recipe, "drive", 1.5);
  Noise noise(recipe.name);
  Filter clickFilter(rate);
  clickFilter.set(3000, 0.7);
  std::vector<float> out(frames);
  double phase = 0;
  for (int i = 0; i < frames; ++i) {
    double t = i / rate;
    // The pitch glides exponentially from start down towards end. With the defaults it is 180 Hz
    // at t=0 and about 96 Hz after 0.03 s.
    double frequency = end + (start - end) * std::exp(-t / sweep);
    phase += frequency / rate;
    // A 1.5 ms linear ramp removes the click of starting the sine at full level.
    double body = std::sin(TWO_PI * phase) * std::exp(-t / decay) * std::min(1.0, t / 0.0015);
    clickFilter.process(noise.next());
    double transient = clickFilter.band * click * std::exp(-t / 0.004);
    out[i] = static_cast<float>(shapedDrive(body + transient, drive));
  }
  return out;
}

std::vector<float> renderSnare(const InstrumentRecipe& recipe, int frames) {
  double rate = recipe.rate;
  double tone = parameter(recipe, "tone", 190), decay = parameter(recipe, "decay", 0.08);
  double noiseLevel = parameter(recipe, "noise", 0.8), noiseDecay = parameter(recipe, "noisedecay", 0.15);
  double highPass = parameter(recipe, "hp", 1200), drive = parameter(recipe, "drive", 0);
  Noise noise(recipe.name);
  Filter filter(rate);
  filter.set(highPass, 0.7);
  std::vector<float> out(frames);
  double phase = 0;
  for (int i = 0; i < frames; ++i) {
    double t = i / rate;
    // The tone starts 1.5× higher and settles to the tone value with a 10 ms time constant.
    phase += tone * (1.0 + 0.5 * std::exp(-t / 0.01)) / rate;
    filter.process(noise.next());
    double value = std::sin(TWO_PI * phase) * std::exp(-t / decay) * (1 - noiseLevel) +
                   filter.high * noiseLevel * std::exp(-t / noiseDecay);
    out[i] = static_cast<float>(shapedDrive(value * std::min(1.0, t / 0.001), drive));
  }
  return out;
}

std::vector<float> renderClap(const InstrumentRecipe& recipe, int frames) {
  double rate = recipe.rate;
  int bursts = static_cast<int>(parameter(recipe, "bursts", 4));
  double spacing = parameter(recipe, "spacing", 0.011), decay = parameter(recipe, "decay", 0.18);
  double center = parameter(recipe, "center", 1400), resonance = parameter(recipe, "q", 1.2);
  double body = parameter(recipe, "body", 0.0);
  Noise noise(recipe.name);
  Filter filter(rate), highPass(rate);
  filter.set(center, resonance);
  highPass.set(center * 0.5, 0.7);
  std::vector<float> out(frames);
  // The first bursts-1 bursts repeat every spacing seconds, and the last one decays with decay.
  // With the defaults, 4 × 0.011 gives a tail starting at 0.033 s.
  double tailStart = spacing * (bursts - 1);
  for (int i = 0; i < frames; ++i) {
    double t = i / rate;
    double envelope;
    if (t < tailStart) {
      double local = std::fmod(t, spacing);
      envelope = std::exp(-local / (spacing * 0.3));
    } else {
      envelope = std::exp(-(t - tailStart) / decay);
    }
    double raw = noise.next();
    filter.process(raw);
    highPass.process(raw);
    // body blends from the resonant band-pass at the centre frequency (0) to a high-pass at half
    // the centre frequency (1).
    double value = (filter.band * (1.0 - body) + highPass.high * body) * envelope;
    out[i] = static_cast<float>(value);
  }
  return out;
}

// Metallic noise: six detuned square waves (ratios of a classic hat circuit) plus noise, high-passed.
std::vector<float> renderMetal(const InstrumentRecipe& recipe, int frames) {
  double rate = recipe.rate;
  double decay = parameter(recipe, "decay", 0.05), highPass = parameter(recipe, "hp", 7000);
  double metal = parameter(recipe, "metal", 0.5), attack = parameter(recipe, "attack", 0.0005);
  double lowPass = parameter(recipe, "lp", 18000);
  static const double RATIOS[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  double scale = parameter(recipe, "scale", 1.7);
  Noise noise(recipe.name);
  Filter first(rate), second(rate), smooth(rate);
  first.set(highPass, 0.8);
  second.set(highPass, 0.8);
  smooth.set(lowPass, 0.7);
  std::vector<float> out(frames);
  double phases[6] = {0.1, 0.3, 0.5, 0.7, 0.2, 0.9};
  for (int i = 0; i < frames; ++i) {
    double t = i / rate;
    double square = 0;
    for (int k = 0; k < 6; ++k) {
      double increment = RATIOS[k] * scale / rate;
      phases[k] += increment;
      if (phases[k] >= 1.0) phases[k] -= 1.0;
      square += oscillator("square", phases[k], increment) / 6.0;
    }
    double raw = square * metal + noise.next() * (1.0 - metal);
    // Two identical high-pass stages in series give a steeper slope than one; the low-pass then
    // trims the top.
    first.process(raw);
    second.process(first.high);
    smooth.process(second.high);
    double envelope = std::exp(-t / decay) * std::min(1.0, t / attack);
    out[i] = static_cast<float>(smooth.low * envelope);
  }
  return out;
}

std::vector<float> renderNoise(const InstrumentRecipe& recipe, int frames) {
  double rate = recipe.rate;
  double lowPass = parameter(recipe, "lp", 12000), highPass = parameter(recipe, "hp", 200);
  double resonance = parameter(recipe, "q", 0.7);
  Noise noise(recipe.name);
  Filter low(rate), high(rate);
  low.set(lowPass, resonance);
  high.set(highPass, 0.7);
  std::vector<float> out(frames);
  for (int i = 0; i < frames; ++i) {
    low.process(noise.next());
    // The low-pass runs first and the high-pass takes its low output, so the result is the band
    // between hp and lp.
    high.process(low.low);
    out[i] = static_cast<float>(high.high);
  }
  return out;
}

// A stack of detuned oscillators through a low-pass whose cutoff glides from lp to lpend.
std::vector<float> renderOscillators(const InstrumentRecipe& recipe, int frames, double frequency) {
  double rate = recipe.rate;
  int voices = std::max(1, static_cast<int>(parameter(recipe, "voices", 1)));
  double detune = parameter(recipe, "detune", 0);  // cents between the outermost voices
  double sub = parameter(recipe, "sub", 0), fifth = parameter(recipe, "fifth", 0);
  double lowPass = parameter(recipe, "lp", 20000), lowPassEnd = parameter(recipe, "lpend", lowPass);
  double lowPassTime = parameter(recipe, "lptime", 0.1), resonance = parameter(recipe, "q", 0.7);
  double attack = parameter(recipe, "attack", 0.001), decay = parameter(recipe, "decay", 0);
  double drive = parameter(recipe, "drive", 0), highPass = parameter(recipe, "hp", 0);
  Noise noise(recipe.name);
  std::vector<double> phases(voices), increments(voices);
  for (int v = 0; v < voices; ++v) {
    // Spread runs from -0.5 to 0.5, so the outermost voices sit detune cents apart. For example, 3
    // voices with detune 20 are at -10, 0 and +10 cents.
    double spread = voices == 1 ? 0.0 : (static_cast<double>(v) / (voices - 1) - 0.5);
    increments[v] = frequency * std::pow(2.0, spread * detune / 1200.0) / rate;
    // Several voices start at phases drawn from the name-seeded noise, so the result is repeatable
    // per instrument. A single voice starts at 0.
    phases[v] = voices == 1 ? 0.0 : 0.5 * (noise.next() + 1.0);
  }
  double subPhase = 0, fifthPhase = 0;
  Filter filter(rate), removeLow(rate);
  removeLow.set(std::max(highPass, 10.0), 0.7);
  std::vector<float> out(frames);
  for (int i = 0; i < frames; ++i) {
    double t = i / rate;
    double value = 0;
    for (int v = 0; v < voices; ++v) {
      value += oscillator(recipe.waveform, phases[v], increments[v]);
      phases[v] += increments[v];
      if (phases[v] >= 1.0) phases[v] -= 1.0;
    }
    // Dividing by √voices keeps the level of uncorrelated voices roughly constant as voices are
    // added.
    value /= std::sqrt(static_cast<double>(voices));
    subPhase += frequency * 0.5 / rate;
    fifthPhase += frequency * 1.5 / rate;
    value += sub * std::sin(TWO_PI * subPhase) +
             fifth * oscillator(recipe.waveform, std::fmod(fifthPhase, 1.0), frequency * 1.5 / rate);
    // The cutoff moves exponentially from lp to lpend with time constant lptime. It stays fixed
    // when lpend is left at its default of lp.
    double cutoff = lowPassEnd + (lowPass - lowPassEnd) * std::exp(-t / lowPassTime);
    filter.set(cutoff, resonance);
    filter.process(value);
    value = filter.low;
    if (highPass > 0) {
      removeLow.process(value);
      value = removeLow.high;
    }
    double envelope = std::min(1.0, t / attack);
    if (decay > 0) envelope *= std::exp(-t / decay);
    out[i] = static_cast<float>(shapedDrive(value, drive) * envelope);
  }
  return out;
}

// Blends the end of the loop into the frames before its start so the wrap is seamless.
void crossfadeLoop(std::vector<float>& frames, std::size_t loopStart, std::size_t fadeFrames) {
  std::size_t end = frames.size();
  // The fade is limited to the frames available before loopStart and to the loop length, so both
  // ranges stay inside the buffer.
  fadeFrames = std::min(fadeFrames, loopStart);
  fadeFrames = std::min(fadeFrames, end - loopStart);
  // Reads come from this copy so that frames already blended are never mixed in again.
  std::vector<float> original = frames;
  for (std::size_t i = 0; i < fadeFrames; ++i) {
    double w = static_cast<double>(i + 1) / (fadeFrames + 1);
    // The sine/cosine weights keep the power constant across the blend. w stays strictly between 0
    // and 1, so no frame is taken wholly from either side.
    double fadeIn = std::sin(w * std::numbers::pi / 2), fadeOut = std::cos(w * std::numbers::pi / 2);
    // The loop's last frames lead into frames that precede loopStart. After the wrap, playback
    // continues from loopStart just as that earlier audio did.
    std::size_t target = end - fadeFrames + i;
    frames[target] = static_cast<float>(original[target] * fadeOut + original[loopStart - fadeFrames + i] * fadeIn);
  }
}

}  // namespace

double noteFrequency(int note) { return 440.0 * std::pow(2.0, (note - 57) / 12.0); }

double tuningSemitones(int rate, int pitchNote, double cyclesRatio) {
  // Example: rate 44100, pitchNote 48 and cyclesRatio 1 give 12·log2(44100/8363) ≈ 28.78
  // semitones. renderInstrument turns that into relativeNote 29 and finetune -28.
  return 12.0 * std::log2(rate / 8363.0) + 48 - pitchNote - 12.0 * std::log2(cyclesRatio);
}

namespace {

// The parameters each synth reads; anything else in a recipe is a typo.
const std::map<std::string, std::set<std::string>>& synthParameters() {
  // The keys are also the only synth names renderInstrument accepts. Any accepted name other than
  // the five drum/noise ones is osc, which reaches renderOscillators.
  static const std::map<std::string, std::set<std::string>> table = {
      {"kick", {"start", "end", "sweep", "decay", "click", "drive"}},
      {"snare", {"tone", "decay", "noise", "noisedecay", "hp", "drive"}},
      {"clap", {"bursts", "spacing", "decay", "center", "q", "body"}},
      {"metal", {"decay", "hp", "metal", "attack", "lp", "scale"}},
      {"noise", {"lp", "hp", "q"}},
      {"osc", {"voices", "detune", "sub", "fifth", "lp", "lpend", "lptime", "q", "attack", "decay", "drive", "hp"}},
  };
  return table;
}

}  // namespace

bool renderInstrument(const InstrumentRecipe& recipe, RenderedSample& result, std::string* error) {
  auto known = synthParameters().find(recipe.synth);
  std::string problem;
  if (known == synthParameters().end()) {
    problem = "unknown synth '" + recipe.synth + "'";
  } else {
    for (const auto& [name, value] : recipe.parameters) {
      if (!known->second.count(name)) {
        problem = "synth '" + recipe.synth + "' has no parameter '" + name + "'";
        break;
      }
    }
  }
  if (!problem.empty()) {
    result.frames.clear();
    // On failure the frames are cleared, so a caller never keeps samples from an earlier recipe.
    // The message is only stored when error is non-null.
    if (error) *error = problem;
    return false;
  }
  // At least 2 frames, so that a loop of at least one frame still leaves loopStart at 1 or more.
  int frames = std::max(2, static_cast<int>(std::lround(recipe.seconds * recipe.rate)));
  int pitchNote = recipe.pitchNote.value_or(48);
  double frequency = noteFrequency(pitchNote);
  double cyclesRatio = 1.0;  // rendered pitch / nominal pitch, off 1 only for whole-cycle loops
  std::size_t loopFrames = 0;
  if (recipe.loop != LoopMode::none) {
    loopFrames = static_cast<std::size_t>(std::lround(recipe.loopSeconds * recipe.rate));
    if (recipe.synth == "osc") {
      // A whole number of cycles in the loop keeps a single oscillator phase-continuous at the wrap.
      double cycles = std::max(1.0, std::round(recipe.loopSeconds * frequency));
      loopFrames = static_cast<std::size_t>(std::lround(cycles * recipe.rate / frequency));
      double exact = cycles * recipe.rate / static_cast<double>(loopFrames);
      cyclesRatio = exact / frequency;
      // The oscillator is rendered at the adjusted pitch, and tuningSemitones compensates through
      // cyclesRatio.
      frequency = exact;
    }
  }
  double semitones = tuningSemitones(recipe.rate, pitchNote, cyclesRatio);
  result.relativeNote = static_cast<int>(std::lround(semitones));
  // The fractional semitone is stored in 1/128 steps and clamped to a signed byte's range.
  result.finetune = std::clamp(static_cast<int>(std::lround((semitones - result.relativeNote) * 128)), -128, 127);
  if (recipe.synth == "kick") {
    result.frames = renderKick(recipe, frames);
  } else if (recipe.synth == "snare") {
    result.frames = renderSnare(recipe, frames);
  } else if (recipe.synth == "clap") {
    result.frames = renderClap(recipe, frames);
  } else if (recipe.synth == "metal") {
    result.frames = renderMetal(recipe, frames);
  } else if (recipe.synth == "noise") {
    result.frames = renderNoise(recipe, frames);
  } else {
    result.frames = renderOscillators(recipe, frames, frequency);
  }
  result.loop = recipe.loop;
  if (recipe.loop != LoopMode::none) {
    // The loop can never cover the whole sample, so at least the first frame stays before
    // loopStart.
    loopFrames = std::min(loopFrames, result.frames.size() - 1);
    result.loopStart = static_cast<std::uint32_t>(result.frames.size() - loopFrames);
    result.loopLength = static_cast<std::uint32_t>(loopFrames);
    if (recipe.loop == LoopMode::forward) {
      // Only forward loops get a crossfade, with a length of half the loop capped at 50 ms;
      // ping-pong loops reverse at the ends instead.
      crossfadeLoop(result.frames, result.loopStart, std::min<std::size_t>(loopFrames / 2, recipe.rate / 20));
    }
  } else {
    // Fade the last 2 ms so an unlooped sample ends without a click.
    std::size_t fade = std::min<std::size_t>(result.frames.size(), recipe.rate / 500);
    for (std::size_t i = 0; i < fade; ++i) {
      // The ramp is linear: the very last frame becomes 0. At 44100 the fade covers 88 frames.
      result.frames[result.frames.size() - 1 - i] *= static_cast<float>(i) / fade;
    }
  }
  float peak = 0;
  for (float value : result.frames) peak = std::max(peak, std::fabs(value));
  // Normalising puts the peak at gain. An all-silent sample is left unchanged rather than divided
  // by zero.
  if (peak > 0) {
    float scale = static_cast<float>(recipe.gain) / peak;
    for (float& value : result.frames) value *= scale;
  }
  return true;
}

std::vector<std::int16_t> quantise(const std::vector<float>& frames, int bits) {
  std::vector<std::int16_t> out(frames.size());
  // 8-bit results are still held in int16 but span only -127..127. Values are clamped to ±1 first,
  // so a gain above 1 clips rather than wraps.
  double full = bits == 8 ? 127.0 : 32767.0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    double value = std::clamp(static_cast<double>(frames[i]), -1.0, 1.0) * full;
    out[i] = static_cast<std::int16_t>(std::lround(value));
  }
  return out;
}

}  // namespace songgen
