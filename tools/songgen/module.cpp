/*
 * Converts a parsed score into a Module and the Module into XM bytes. buildModule synthesises one
 * sample per instrument recipe. Then, for each order, it lays the placed parts of every lane into
 * a full pattern grid and reuses an earlier identical pattern instead of storing a copy. encodeXm
 * copies the module's header, patterns and instruments into the xmwriter structures and hands them
 * to writeXm. encodeXm reads only the Module, so buildModule must succeed first.
 */
#include "songgen/module.h"

#include <algorithm>

#include "songgen/synth.h"
#include "xmwriter/xm_writer.h"

namespace songgen {

bool buildModule(const Score& score, Module& module, std::string& error) {
  // Resetting gives every field not set below the Module defaults (channel count, speed, BPM,
  // linear table). After a failure, the module keeps the instruments rendered so far.
  module = Module{};
  module.name = score.title;
  for (const auto& recipe : score.instruments) {
    RenderedSample rendered;
    std::string problem;
    if (!renderInstrument(recipe, rendered, &problem)) {
      // recipe.line lets the message point at the instrument's definition in the score.
      error = "line " + std::to_string(recipe.line) + ": " + problem;
      return false;
    }
    ModuleInstrument instrument;
    instrument.name = recipe.name;
    instrument.volumeEnvelope = recipe.volumeEnvelope;
    instrument.panEnvelope = recipe.panEnvelope;
    instrument.vibratoType = recipe.vibratoType;
    instrument.vibratoSweep = recipe.vibratoSweep;
    instrument.vibratoDepth = recipe.vibratoDepth;
    instrument.vibratoRate = recipe.vibratoRate;
    instrument.fadeout = recipe.fadeout;
    ModuleSample& sample = instrument.sample;
    sample.name = recipe.synth + " " + recipe.waveform;
    // The frames are stored as quantised to the recipe's bit depth; for 8-bit, the values hold
    // -128..127.
    sample.data = quantise(rendered.frames, recipe.bits);
    sample.bits = recipe.bits;
    sample.loop = rendered.loop;
    sample.loopStart = rendered.loopStart;
    sample.loopLength = rendered.loopLength;
    sample.volume = recipe.volume;
    sample.pan = recipe.pan;
    sample.relativeNote = rendered.relativeNote;
    sample.finetune = rendered.finetune;
    module.instruments.push_back(std::move(instrument));
  }

  // Numbers are 1-based positions in score.instruments. This matches module.instruments, since
  // both lists are filled in the same order. A name that is not found gives 0, meaning no
  // instrument.
  auto instrumentNumber = [&](const std::string& name) {
    for (std::size_t k = 0; k < score.instruments.size(); ++k) {
      if (score.instruments[k].name == name) return static_cast<std::uint8_t>(k + 1);
    }
    return std::uint8_t{0};
  };

  for (const auto& placements : score.orders) {
    ModulePattern pattern;
    // Every pattern is the full PATTERN_ROWS by CHANNELS grid. Channels outside any placed lane
    // stay as zero cells.
    pattern.cells.assign(static_cast<std::size_t>(PATTERN_ROWS) * CHANNELS, ModuleCell{});
    for (const auto& lane : score.lanes) {
      auto placed = placements.find(lane.name);
      // A lane with no placement in this order stays silent for the whole pattern.
      if (placed == placements.end()) continue;
      const Part& part = score.parts.at(placed->second.part);
      for (int row = 0; row < PATTERN_ROWS; ++row) {
        // Shorter parts repeat to fill the pattern; part rows divide PATTERN_ROWS, so a 32-row
        // part of a 128-row pattern plays exactly four times.
        const auto& source = part.cells[row % part.rows];
        // The parser rejects parts wider than their lane, so channel offsets stay inside the
        // lane's block.
        for (int channel = 0; channel < part.channels; ++channel) {
          const Cell& cell = source[channel];
          ModuleCell& target = pattern.cells[static_cast<std::size_t>(row) * CHANNELS + lane.firstChannel + channel];
          target.note = static_cast<std::uint8_t>(
              cell.note >= 1 && cell.note <= 96 ? cell.note + placed->second.transpose : cell.note);
          target.instrument = cell.instrument.empty() ? 0 : instrumentNumber(cell.instrument);
          target.volume = static_cast<std::uint8_t>(cell.volume);
          target.effect = static_cast<std::uint8_t>(cell.effect);
          target.param = static_cast<std::uint8_t>(cell.param);
        }
      }
    }
    // Compares whole cell grids; orders that produce identical cells, such as an order given
    // "like" another with no changes, share one pattern index.
    auto same = std::find(module.patterns.begin(), module.patterns.end(), pattern);
    if (same == module.patterns.end()) {
      module.orders.push_back(static_cast<std::uint8_t>(module.patterns.size()));
      module.patterns.push_back(std::move(pattern));
    } else {
      module.orders.push_back(static_cast<std::uint8_t>(same - module.patterns.begin()));
    }
  }
  return true;
}

namespace {

// The envelope is enabled only with at least two points. A negative sustain or loop start switches
// that feature off and is stored as point 0.
xmwriter::Envelope writerEnvelope(const Envelope& envelope) {
  xmwriter::Envelope result;
  for (const auto& point : envelope.points) {
    result.points.push_back({static_cast<std::uint16_t>(point.x), static_cast<std::uint16_t>(point.y)});
  }
  result.enabled = envelope.points.size() >= 2;
  result.sustain = envelope.sustain >= 0;
  result.sustainPoint = static_cast<std::uint8_t>(std::max(envelope.sustain, 0));
  result.loop = envelope.loopStart >= 0;
  result.loopStart = static_cast<std::uint8_t>(std::max(envelope.loopStart, 0));
  result.loopEnd = static_cast<std::uint8_t>(std::max(envelope.loopEnd, 0));
  return result;
}

}  // namespace

std::vector<std::uint8_t> encodeXm(const Module& module) {
  xmwriter::Song song;
  song.name = module.name;
  // The tracker name is fixed, so it is identical for every score.
  song.trackerName = "trance-energy songgen";
  song.channels = module.channels;
  song.restartPosition = static_cast<std::uint16_t>(module.restartPosition);
  song.linearFrequencies = module.linearFrequencies;
  song.speed = static_cast<std::uint16_t>(module.speed);
  song.bpm = static_cast<std::uint16_t>(module.bpm);
  song.orders = module.orders;
  for (const auto& pattern : module.patterns) {
    xmwriter::Pattern written;
    written.rows = pattern.rows;
    for (const auto& cell : pattern.cells) {
      written.cells.push_back({cell.note, cell.instrument, cell.volume, cell.effect, cell.param});
    }
    song.patterns.push_back(std::move(written));
  }
  for (const auto& instrument : module.instruments) {
    const ModuleSample& source = instrument.sample;
    xmwriter::Sample sample;
    sample.name = source.name;
    // Any bit depth other than 16 is written as 8-bit.
    sample.sixteenBit = source.bits == 16;
    sample.frames.assign(source.data.begin(), source.data.end());
    // Any loop mode other than forward or ping-pong is written as no loop.
    sample.loop = source.loop == LoopMode::forward    ? xmwriter::Loop::Forward
                  : source.loop == LoopMode::pingPong ? xmwriter::Loop::PingPong
                                                      : xmwriter::Loop::None;
    sample.loopStart = source.loopStart;
    sample.loopLength = source.loopLength;
    sample.volume = static_cast<std::uint8_t>(source.volume);
    sample.finetune = static_cast<std::int8_t>(source.finetune);
    sample.panning = static_cast<std::uint8_t>(source.pan);
    sample.relativeNote = static_cast<std::int8_t>(source.relativeNote);
    // The sample is wrapped in an instrument first; the instrument-level fields are then filled in
    // on the result.
    xmwriter::Instrument written = xmwriter::singleSampleInstrument(std::move(sample));
    written.name = instrument.name;
    written.volumeEnvelope = writerEnvelope(instrument.volumeEnvelope);
    written.panEnvelope = writerEnvelope(instrument.panEnvelope);
    written.vibratoType = static_cast<std::uint8_t>(instrument.vibratoType);
    written.vibratoSweep = static_cast<std::uint8_t>(instrument.vibratoSweep);
    written.vibratoDepth = static_cast<std::uint8_t>(instrument.vibratoDepth);
    written.vibratoRate = static_cast<std::uint8_t>(instrument.vibratoRate);
    written.fadeout = static_cast<std::uint16_t>(instrument.fadeout);
    song.instruments.push_back(std::move(written));
  }
  return xmwriter::writeXm(song);
}

}  // namespace songgen
