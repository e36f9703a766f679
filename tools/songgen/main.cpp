// Build-time tool: turns the song's score into the XM module the program embeds.
//   te_songgen SCORE OUT.xm
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "songgen/module.h"
#include "songgen/score.h"

// Runs read, parse, build, encode and write in order; each stage's failure prints one message and
// returns 1. Parse and build messages are prefixed with the score path.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: te_songgen SCORE OUT.xm\n");
    return 1;
  }
  std::ifstream input(argv[1], std::ios::binary);
  if (!input) {
    std::fprintf(stderr, "te_songgen: cannot read %s\n", argv[1]);
    return 1;
  }
  // The whole file is read as one string in binary mode, so the parser receives the line endings
  // exactly as stored.
  std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  songgen::ParseResult parsed = songgen::parseScore(text);
  if (!parsed.ok()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], parsed.error.c_str());
    return 1;
  }
  songgen::Module module;
  std::string error;
  // Build errors already carry the instrument's score line number.
  if (!songgen::buildModule(parsed.score, module, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  auto bytes = songgen::encodeXm(module);
  std::ofstream output(argv[2], std::ios::binary);
  output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!output) {
    std::fprintf(stderr, "te_songgen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
