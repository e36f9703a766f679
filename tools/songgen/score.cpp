/*
 * Parses the score text, line by line, into a Score or the first error. Parser splits the text on
 * newlines, strips comments and dispatches on each line's first word. Instrument and part lines
 * start blocks that consume the following lines up to "end". Only the first error is kept, with
 * its 1-based line number, and it stops the loop; checkWhole then checks the song as a whole.
 * Names must be defined before use: cells and copies name earlier instruments, copies and orders
 * name earlier parts, and orders name lanes.
 */
#include "songgen/score.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace songgen {

namespace {

// Splits on runs of whitespace; blank text gives no words.
std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream stream(text);
  std::string word;
  while (stream >> word) words.push_back(word);
  return words;
}

// Keeps empty pieces: "a,,b" gives "a", "", "b", and empty text gives one empty piece. Text ending
// in a newline therefore ends with one blank line, which is skipped.
std::vector<std::string> splitOn(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (c == separator) {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  pieces.push_back(piece);
  return pieces;
}

// The whole text must be consumed, so "12x" fails; a sign is accepted, as in "+12" or "-3".
bool parseInt(const std::string& text, int& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long result = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0') return false;
  value = static_cast<int>(result);
  return true;
}

// Accepts anything strtod reads, provided it consumes the whole text, for example 0.5 or 1e-1.
bool parseDouble(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return *end == '\0';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Effect letters as trackers show them: 0-9 then A-Z for 10..35.
int effectNumber(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

// Holds all lines, the current line index, the score built so far and the first error. The
// handlers move index_ so that fail reports the right line. run moves score_ out, so each Parser
// is run once.
class Parser {
 public:
  explicit Parser(const std::string& text) : lines_(splitOn(text, '\n')) {}

  ParseResult run() {
    ParseResult result;
    // Block handlers leave index_ on their "end" line, so ++index_ resumes after the block; the
    // loop stops as soon as an error is set.
    for (index_ = 0; index_ < lines_.size() && error_.empty(); ++index_) {
      auto words = splitWords(stripComment(lines_[index_]));
      if (words.empty()) continue;
      const std::string& keyword = words[0];
      if (keyword == "title") {
        // Uses the raw line, so everything between the first and last quote is kept. A single
        // quote makes both positions equal and fails.
        auto quoted = lines_[index_].find('"');
        auto closing = lines_[index_].rfind('"');
        if (quoted == std::string::npos || closing == quoted) {
          fail("title needs a quoted text");
        } else {
          score_.title = lines_[index_].substr(quoted + 1, closing - quoted - 1);
        }
      } else if (keyword == "instrument") {
        parseInstrument(words);
      } else if (keyword == "part") {
        parsePart(words);
      } else if (keyword == "lanes") {
        parseLanes(words);
      } else if (keyword == "order") {
        parseOrder(words);
      } else {
        fail("unknown keyword '" + keyword + "'");
      }
    }
    if (error_.empty()) checkWhole();
    result.score = std::move(score_);
    result.error = error_;
    return result;
  }

 private:
  static std::string stripComment(const std::string& line) {
    auto hash = line.find('#');
    return hash == std::string::npos ? line : line.substr(0, hash);
  }

  // Later calls are ignored. The line in the message comes from index_ at the time of the call,
  // which is why handlers set index_ before failing.
  void fail(const std::string& message) {
    if (error_.empty()) error_ = "line " + std::to_string(index_ + 1) + ": " + message;
  }

  // Reads the lines of a block up to its "end"; leaves index_ on the "end" line.
  std::vector<std::pair<std::size_t, std::string>> blockLines() {
    std::vector<std::pair<std::size_t, std::string>> body;
    std::size_t start = index_;
    // Blank and comment-only lines are skipped. Each body entry keeps its line index and its
    // comment-stripped text.
    for (++index_; index_ < lines_.size(); ++index_) {
      std::string line = stripComment(lines_[index_]);
      auto words = splitWords(line);
      // "end" must stand alone on its line to close the block.
      if (words.size() == 1 && words[0] == "end") return body;
      if (!words.empty()) body.emplace_back(index_, line);
    }
    // Moving back to the opening line makes the error name the block's keyword line.
    index_ = start;
    fail("block has no 'end'");
    return {};
  }

  bool parseEnvelope(const std::vector<std::string>& words, Envelope& envelope) {
    // words[0] is the keyword itself. Other words are "x:y" points, "sustain N" or "loop A B",
    // where N, A and B are point positions, e.g. "volenv 0:64 10:32 sustain 1". A "sustain" or
    // "loop" without enough following words is read as a point and fails.
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (words[i] == "sustain" && i + 1 < words.size()) {
        if (!parseInt(words[++i], envelope.sustain)) return false;
      } else if (words[i] == "loop" && i + 2 < words.size()) {
        if (!parseInt(words[i + 1], envelope.loopStart) || !parseInt(words[i + 2], envelope.loopEnd)) return false;
        i += 2;
      } else {
        auto colon = words[i].find(':');
        EnvelopePoint point;
        if (colon == std::string::npos || !parseInt(words[i].substr(0, colon), point.x) ||
            !parseInt(words[i].substr(colon + 1), point.y)) {
          return false;
        }
        envelope.points.push_back(point);
      }
    }
    int count = static_cast<int>(envelope.points.size());
    // Accepts 2..12 points with strictly increasing x, y in 0..64 and x up to 65535.
    if (count < 2 || count > 12) return false;
    for (int k = 1; k < count; ++k) {
      if (envelope.points[k].x <= envelope.points[k - 1].x) return false;
    }
    for (const auto& point : envelope.points) {
      if (point.y < 0 || point.y > 64 || point.x > 65535) return false;
    }
    // Sustain and loop indices must name existing points; a negative sustain or loop start passes
    // these checks.
    if (envelope.sustain >= count) return false;
    if (envelope.loopStart >= count || envelope.loopEnd >= count || envelope.loopStart > envelope.loopEnd) return false;
    return true;
  }

  void parseInstrument(const std::vector<std::string>& words) {
    if (words.size() != 2) return fail("instrument needs one name");
    InstrumentRecipe recipe;
    recipe.name = words[1];
    // Saved so that whole-instrument errors and build errors can point at this line.
    recipe.line = static_cast<int>(index_ + 1);
    // Duplicate names are rejected before the block is read; the error then ends parsing.
    for (const auto& instrument : score_.instruments) {
      if (instrument.name == recipe.name) return fail("instrument '" + recipe.name + "' defined twice");
    }
    auto body = blockLines();
    // The "end" position is saved because index_ is moved to each setting line while it is being
    // checked.
    std::size_t endIndex = index_;
    for (const auto& [lineIndex, line] : body) {
      index_ = lineIndex;
      auto fields = splitWords(line);
      const std::string& key = fields[0];
      bool good = true;
      if (key == "synth" && fields.size() >= 2) {
        recipe.synth = fields[1];
        // After the synth name, "key=value" words become numeric parameters and a word without '='
        // sets the waveform; a later such word replaces an earlier one.
        for (std::size_t i = 2; i < fields.size() && good; ++i) {
          auto equals = fields[i].find('=');
          double value = 0;
          if (equals == std::string::npos) {
            recipe.waveform = fields[i];
          } else if (parseDouble(fields[i].substr(equals + 1), value)) {
            recipe.parameters[fields[i].substr(0, equals)] = value;
          } else {
            good = false;
          }
        }
      } else if (key == "length" && fields.size() == 2) {
        // Length must be above 0 and at most 4 seconds.
        good = parseDouble(fields[1], recipe.seconds) && recipe.seconds > 0 && recipe.seconds <= 4;
      } else if (key == "rate" && fields.size() == 2) {
        good = parseInt(fields[1], recipe.rate) && recipe.rate >= 8000 && recipe.rate <= 96000;
      } else if (key == "pitch" && fields.size() == 2) {
        int note = parseNoteName(fields[1]);
        good = note >= 1 && note <= 96;
        // Stored 0-based: "C-4" parses as 49 and is kept as 48. "..." and "===" fall outside 1..96
        // and are rejected.
        recipe.pitchNote = note - 1;
      } else if (key == "bits" && fields.size() == 2) {
        good = parseInt(fields[1], recipe.bits) && (recipe.bits == 8 || recipe.bits == 16);
      } else if (key == "loop" && fields.size() >= 2) {
        if (fields[1] == "none" && fields.size() == 2) {
          recipe.loop = LoopMode::none;
        } else if ((fields[1] == "forward" || fields[1] == "pingpong") && fields.size() == 3) {
          recipe.loop = fields[1] == "forward" ? LoopMode::forward : LoopMode::pingPong;
          // The loop length must be positive; it is compared with the sample length after the
          // block, since the two lines may come in either order.
          good = parseDouble(fields[2], recipe.loopSeconds) && recipe.loopSeconds > 0;
        } else {
          good = false;
        }
      } else if (key == "gain" && fields.size() == 2) {
        good = parseDouble(fields[1], recipe.gain) && recipe.gain > 0 && recipe.gain <= 1;
      } else if (key == "volume" && fields.size() == 2) {
        good = parseInt(fields[1], recipe.volume) && recipe.volume >= 0 && recipe.volume <= 64;
      } else if (key == "pan" && fields.size() == 2) {
        good = parseInt(fields[1], recipe.pan) && recipe.pan >= 0 && recipe.pan <= 255;
      } else if (key == "volenv") {
        good = parseEnvelope(fields, recipe.volumeEnvelope);
      } else if (key == "panenv") {
        good = parseEnvelope(fields, recipe.panEnvelope);
      } else if (key == "fadeout" && fields.size() == 2) {
        good = parseInt(fields[1], recipe.fadeout) && recipe.fadeout >= 0 && recipe.fadeout <= 4095;
      } else if (key == "autovibrato" && fields.size() == 5) {
        good = parseInt(fields[1], recipe.vibratoType) && parseInt(fields[2], recipe.vibratoSweep) &&
               parseInt(fields[3], recipe.vibratoDepth) && parseInt(fields[4], recipe.vibratoRate) &&
               recipe.vibratoType >= 0 && recipe.vibratoType <= 3 && recipe.vibratoSweep >= 0 &&
               recipe.vibratoSweep <= 255 && recipe.vibratoDepth >= 0 && recipe.vibratoDepth <= 15 &&
               recipe.vibratoRate >= 0 && recipe.vibratoRate <= 63;
      } else {
        good = false;
      }
      if (!good) return fail("bad instrument setting '" + line + "'");
    }
    if (!error_.empty()) return;
    // Errors about the instrument as a whole name its opening line rather than a setting line.
    index_ = recipe.line - 1;
    if (recipe.synth.empty()) return fail("instrument '" + recipe.name + "' has no synth line");
    if (recipe.loopSeconds >= recipe.seconds) return fail("loop longer than the sample");
    // A cap of 128 keeps the 1-based instrument numbers used by cells within 1..128.
    if (score_.instruments.size() == 128) return fail("more than 128 instruments");
    score_.instruments.push_back(recipe);
    // Back on the "end" line, so run continues after the block.
    index_ = endIndex;
  }

  // "C-4 kick v40 A0F": note, instrument, optional volume, optional effect.
  bool parseCell(const std::string& text, Cell& cell) {
    auto words = splitWords(text);
    // An empty piece and a lone "-" both succeed with a default Cell; the caller tells them apart.
    if (words.empty()) return true;
    if (words.size() == 1 && words[0] == "-") return true;
    // Any other cell needs a note and an instrument word; ".." means no instrument.
    if (words.size() < 2) return false;
    // "..." gives 0 (no note) and "===" gives 97 (key-off).
    cell.note = parseNoteName(words[0]);
    if (cell.note < 0) return false;
    if (words[1] != "..") {
      bool known = false;
      // The instrument must already be defined earlier in the file.
      for (const auto& instrument : score_.instruments) known = known || instrument.name == words[1];
      if (!known) {
        fail("unknown instrument '" + words[1] + "'");
        return false;
      }
      cell.instrument = words[1];
    }
    for (std::size_t i = 2; i < words.size(); ++i) {
      const std::string& word = words[i];
      if (word[0] == 'v') {
        int volume = 0;
        // "v40" becomes 0x10 + 40 = 0x38, so v0..v64 map to 0x10..0x50. A second volume word fails
        // because volume is no longer 0.
        if (!parseInt(word.substr(1), volume) || volume < 0 || volume > 64 || cell.volume != 0) return false;
        cell.volume = 0x10 + volume;
      } else if (word[0] == 'V' && word.size() == 3) {
        int high = hexDigit(word[1]), low = hexDigit(word[2]);
        if (high < 0 || low < 0 || cell.volume != 0) return false;
        // A raw volume byte in hex; values below 0x10 are rejected, since 0 would read as "no
        // volume" when cells are merged. Because this branch comes first, any three-character word
        // starting with 'V' is taken as a volume, not an effect.
        cell.volume = high * 16 + low;
        if (cell.volume < 0x10) return false;
      } else if (word.size() == 3 && !cell.hasEffect) {
        int effect = effectNumber(word[0]);
        int high = hexDigit(word[1]), low = hexDigit(word[2]);
        if (effect < 0 || high < 0 || low < 0) return false;
        cell.effect = effect;
        cell.param = high * 16 + low;
        cell.hasEffect = true;
        // Speed, tempo and position come from the fixed module header and order list, so effects
        // that change them are refused.
        if (isTimingEffect(cell.effect, cell.param)) {
          fail("effect '" + word + "' would change speed, tempo or position");
          return false;
        }
      } else {
        return false;
      }
    }
    return true;
  }

  // Row lists: "12", "0,8,12", "*8" (every 8 rows), "*8+4" (every 8 from row 4).
  bool parseRows(const std::string& text, int rows, std::vector<int>& result) {
    // "*8+4" over 16 rows gives 4 and 12, and "*8" gives 0 and 8. The offset must lie inside the
    // part and the step must be positive.
    if (text[0] == '*') {
      auto plus = text.find('+');
      int step = 0, offset = 0;
      if (!parseInt(text.substr(1, plus == std::string::npos ? std::string::npos : plus - 1), step)) return false;
      if (plus != std::string::npos && !parseInt(text.substr(plus + 1), offset)) return false;
      if (step <= 0 || offset < 0 || offset >= rows) return false;
      for (int row = offset; row < rows; row += step) result.push_back(row);
      return true;
    }
    // In the comma form each row must be in range; a trailing comma leaves an empty piece, which
    // fails.
    for (const auto& piece : splitOn(text, ',')) {
      int row = 0;
      if (!parseInt(piece, row) || row < 0 || row >= rows) return false;
      result.push_back(row);
    }
    return true;
  }

  void parsePart(const std::vector<std::string>& words) {
    Part part;
    if (words.size() < 3 || words.size() > 4 || !parseInt(words[2], part.rows) ||
        (words.size() == 4 && !parseInt(words[3], part.channels))) {
      return fail("part needs a name, a row count and optionally a channel count");
    }
    part.name = words[1];
    part.line = static_cast<int>(index_ + 1);
    // Rows must divide PATTERN_ROWS, so the part tiles a pattern exactly when module.cpp repeats
    // it with row % rows.
    if (part.rows <= 0 || PATTERN_ROWS % part.rows != 0) return fail("part rows must divide 128");
    if (part.channels < 1 || part.channels > CHANNELS) return fail("bad channel count");
    if (score_.parts.count(part.name)) return fail("part '" + part.name + "' defined twice");
    // The part starts as a grid of empty cells; later lines overlay earlier ones in file order.
    part.cells.assign(part.rows, std::vector<Cell>(part.channels));
    auto body = blockLines();
    std::size_t endIndex = index_;
    for (const auto& [lineIndex, line] : body) {
      index_ = lineIndex;
      auto words2 = splitWords(line);
      // A line starting with '@' is a copy of another part rather than a row list.
      if (words2[0][0] == '@') {
        if (!copyPart(words2, part)) return fail("bad part copy '" + line + "'");
        continue;
      }
      std::vector<int> rows;
      if (!parseRows(words2[0], part.rows, rows)) return fail("bad row list '" + words2[0] + "'");
      // The cells are the text after the row-list word; splitting on '|' maps the pieces to
      // channels 0, 1, ... in order.
      std::string rest = line.substr(line.find(words2[0]) + words2[0].size());
      auto pieces = splitOn(rest, '|');
      // Fewer pieces than channels leave the remaining channels untouched.
      if (static_cast<int>(pieces.size()) > part.channels) return fail("more cells than the part has channels");
      for (std::size_t channel = 0; channel < pieces.size(); ++channel) {
        Cell cell;
        // The piece is parsed and checked once, then applied to every listed row.
        if (!parseCell(pieces[channel], cell)) return fail("bad cell '" + pieces[channel] + "'");
        auto cellWords = splitWords(pieces[channel]);
        if (cellWords.empty()) continue;  // an empty piece keeps what is there
        for (int row : rows) {
          // A non-empty piece of one word can only be "-", since parseCell rejects any other
          // single word.
          if (cellWords.size() == 1) {
            part.cells[row][channel] = Cell{};  // "-" clears the cell
          } else {
            // Merging lets a later line add, for example, an effect to notes placed by an earlier
            // line.
            mergeCell(part.cells[row][channel], cell);
          }
        }
      }
    }
    if (!error_.empty()) return;
    // The part is stored only if its whole block parsed.
    score_.parts[part.name] = part;
    index_ = endIndex;
  }

  // Fields given in `update` replace those of `cell`; absent ones stay.
  static void mergeCell(Cell& cell, const Cell& update) {
    // Zero note, empty instrument, zero volume and no effect all mean "not given", so a merge
    // never clears a field; only "-" clears. A "..." note parses to 0 and therefore leaves the
    // existing note in place.
    if (update.note != 0) cell.note = update.note;
    if (!update.instrument.empty()) cell.instrument = update.instrument;
    if (update.volume != 0) cell.volume = update.volume;
    if (update.hasEffect) {
      cell.effect = update.effect;
      cell.param = update.param;
      cell.hasEffect = true;
    }
  }

  // "@ROW part[+T] [xN] [vNN] [=instrument]": the part's cells copied in at ROW
  // (wrapping at the end), N times in a row, transposed by T semitones, with
  // every note's volume and instrument replaced when given.
  bool copyPart(const std::vector<std::string>& words, Part& part) {
    int start = 0;
    // Example: "@0 bass+12 x2 v40 =lead". The start row must lie inside the target part.
    if (words.size() < 2 || !parseInt(words[0].substr(1), start) || start < 0 || start >= part.rows) return false;
    // The first '+' or '-' ends the part name and begins the signed transposition, so part names
    // used in copies cannot contain either character.
    auto sign = words[1].find_first_of("+-");
    std::string name = words[1].substr(0, sign);
    int transpose = 0;
    if (sign != std::string::npos && !parseInt(words[1].substr(sign), transpose)) return false;
    auto found = score_.parts.find(name);
    if (found == score_.parts.end()) {
      fail("unknown part '" + name + "'");
      return false;
    }
    int repeats = 1, volume = 0;
    std::string instrument;
    for (std::size_t i = 2; i < words.size(); ++i) {
      if (words[i][0] == 'x') {
        if (!parseInt(words[i].substr(1), repeats) || repeats < 1) return false;
      } else if (words[i][0] == 'v') {
        if (!parseInt(words[i].substr(1), volume) || volume < 0 || volume > 64) return false;
        // Converted to the same volume-column byte that "vNN" gives in a cell.
        volume += 0x10;
      } else if (words[i][0] == '=') {
        instrument = words[i].substr(1);
        bool known = false;
        for (const auto& recipe : score_.instruments) known = known || recipe.name == instrument;
        // An unknown instrument here returns false without its own message, so the caller reports
        // "bad part copy".
        if (!known) return false;
      } else {
        return false;
      }
    }
    const Part& source = found->second;
    // Source channels beyond the target's width are dropped.
    int channels = std::min(source.channels, part.channels);
    for (int repeat = 0; repeat < repeats; ++repeat) {
      for (int row = 0; row < source.rows; ++row) {
        // Copies wrap at the end of the target: copying a 16-row source at row 24 of a 32-row part
        // fills rows 24..31 and then 0..7.
        int target = (start + repeat * source.rows + row) % part.rows;
        for (int channel = 0; channel < channels; ++channel) {
          Cell cell = source.cells[row][channel];
          // Only real notes are transposed and get the volume and instrument overrides; key-offs
          // and empty cells are copied as they are.
          if (cell.note >= 1 && cell.note <= 96) {
            cell.note += transpose;
            // A copy whose transposition pushes any note outside 1..96 is rejected as a whole.
            if (cell.note < 1 || cell.note > 96) return false;
            if (volume) cell.volume = volume;
            if (!instrument.empty()) cell.instrument = instrument;
          }
          mergeCell(part.cells[target][channel], cell);
        }
      }
    }
    return true;
  }

  void parseLanes(const std::vector<std::string>& words) {
    if (!score_.lanes.empty()) return fail("lanes given twice");
    int channel = 0;
    // Each word is "name" or "name:count". Channels are handed out consecutively, so "drums:4
    // lead:2" gives drums channels 0..3 and lead 4..5.
    for (std::size_t i = 1; i < words.size(); ++i) {
      Lane lane;
      auto colon = words[i].find(':');
      lane.name = words[i].substr(0, colon);
      if (colon != std::string::npos && !parseInt(words[i].substr(colon + 1), lane.channels)) {
        return fail("bad lane '" + words[i] + "'");
      }
      if (lane.channels < 1) return fail("bad lane '" + words[i] + "'");
      for (const auto& other : score_.lanes) {
        if (other.name == lane.name) return fail("lane '" + lane.name + "' given twice");
      }
      lane.firstChannel = channel;
      channel += lane.channels;
      score_.lanes.push_back(lane);
    }
    // The total is checked only after every lane has been read.
    if (channel > CHANNELS) return fail("lanes need more than 32 channels");
  }

  const Lane* findLane(const std::string& name) const {
    for (const auto& lane : score_.lanes) {
      if (lane.name == name) return &lane;
    }
    return nullptr;
  }

  // order 4 lane=part lane=part+5 ...; order 5-6 like 4 -lane lane=part
  void parseOrder(const std::vector<std::string>& words) {
    if (words.size() < 2) return fail("order needs a number");
    int first = 0, last = 0;
    auto dash = words[1].find('-');
    // "4" reads as first = last = 4, and "5-6" as 5 and 6. A leading minus leaves an empty first
    // half, which fails.
    if (!parseInt(words[1].substr(0, dash), first) ||
        !parseInt(dash == std::string::npos ? words[1] : words[1].substr(dash + 1), last)) {
      return fail("bad order number '" + words[1] + "'");
    }
    // Orders must follow on from those already given, with no gaps, and must stay below ORDERS.
    if (first != static_cast<int>(score_.orders.size()) || last < first || last >= ORDERS) {
      return fail("orders must be given in sequence from 0 to 27");
    }
    std::map<std::string, Placement> placements;
    std::size_t i = 2;
    // "like N" starts from a copy of an earlier order's placements; the words that follow add,
    // replace or remove lanes.
    if (words.size() >= 4 && words[2] == "like") {
      int source = 0;
      if (!parseInt(words[3], source) || source < 0 || source >= first) return fail("'like' needs an earlier order");
      placements = score_.orders[source];
      i = 4;
    }
    for (; i < words.size(); ++i) {
      const std::string& word = words[i];
      if (word[0] == '-') {
        if (!findLane(word.substr(1))) return fail("unknown lane '" + word.substr(1) + "'");
        // Removing a lane that has no placement is allowed, as long as the lane exists.
        placements.erase(word.substr(1));
        continue;
      }
      auto equals = word.find('=');
      if (equals == std::string::npos) return fail("expected lane=part, got '" + word + "'");
      std::string laneName = word.substr(0, equals);
      std::string partText = word.substr(equals + 1);
      const Lane* lane = findLane(laneName);
      if (!lane) return fail("unknown lane '" + laneName + "'");
      Placement placement;
      auto sign = partText.find_first_of("+-");
      placement.part = partText.substr(0, sign);
      // The transposition is signed, as in "bass=b2+5" or "bass=b2-3".
      if (sign != std::string::npos && !parseInt(partText.substr(sign), placement.transpose)) {
        return fail("bad transposition in '" + word + "'");
      }
      auto found = score_.parts.find(placement.part);
      if (found == score_.parts.end()) return fail("unknown part '" + placement.part + "'");
      if (found->second.channels > lane->channels)
        return fail("part '" + placement.part + "' is wider than lane '" + laneName + "'");
      // A later word for the same lane replaces an earlier one.
      placements[laneName] = placement;
    }
    // Every order in the range gets the same placements; "order 5-6" pushes two identical copies.
    for (int order = first; order <= last; ++order) score_.orders.push_back(placements);
  }

  void checkWhole() {
    // Whole-song errors are reported against the last line; lines_ always holds at least one line.
    index_ = lines_.size() - 1;
    if (score_.lanes.empty()) return fail("no lanes");
    if (static_cast<int>(score_.orders.size()) != ORDERS) return fail("the song needs 28 orders");
    // Transposed notes must stay in range 1..96.
    for (std::size_t order = 0; order < score_.orders.size(); ++order) {
      for (const auto& [laneName, placement] : score_.orders[order]) {
        // Cannot throw, because parseOrder stores only parts that exist.
        const Part& part = score_.parts.at(placement.part);
        for (const auto& row : part.cells) {
          for (const auto& cell : row) {
            // Checks every note of every placed part with its transposition, so buildModule's byte
            // casts only ever see notes in 1..96.
            if (cell.note >= 1 && cell.note <= 96) {
              int note = cell.note + placement.transpose;
              if (note < 1 || note > 96) {
                // A range error names the part's definition line.
                index_ = part.line - 1;
                return fail("part '" + part.name + "' transposed out of range in order " + std::to_string(order));
              }
            }
          }
        }
      }
    }
  }

  std::vector<std::string> lines_;
  std::size_t index_ = 0;
  Score score_;
  std::string error_;
};

}  // namespace

// Maps "C-4" to 4 * 12 + 0 + 1 = 49; "C-0" gives 1 and "B-7" gives 96. "..." gives 0, "===" gives
// 97 and anything else gives -1. The note letter must be upper case, followed by '-' or '#'.
int parseNoteName(const std::string& token) {
  if (token == "...") return 0;
  if (token == "===") return 97;
  if (token.size() != 3) return -1;
  // Two characters per semitone, from C to B.
  static const char* const NAMES = "C-C#D-D#E-F-F#G-G#A-A#B-";
  int semitone = -1;
  for (int k = 0; k < 12; ++k) {
    if (token[0] == NAMES[k * 2] && token[1] == NAMES[k * 2 + 1]) semitone = k;
  }
  if (semitone < 0 || token[2] < '0' || token[2] > '7') return -1;
  return (token[2] - '0') * 12 + semitone + 1;
}

bool isTimingEffect(int effect, int param) {
  if (effect == 15 || effect == 11 || effect == 13) return true;  // F speed/tempo, B jump, D break
  if (effect == 14) {
    // The high nibble of an E effect's parameter selects the sub-command: param 0x62 gives 6.
    int command = param >> 4;
    return command == 6 || command == 14;  // E6 pattern loop, EE pattern delay
  }
  return false;
}

// Each call builds a fresh Parser, so no state carries over between scores.
ParseResult parseScore(const std::string& text) { return Parser(text).run(); }

}  // namespace songgen
