// Build-time tool: writes the logo as 65,536 raw grey bytes.
//   te_logogen OUT.raw
#include <cstdio>
#include <fstream>

#include "logogen/logo.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: te_logogen OUT.raw\n");
    return 1;
  }
  auto pixels = logogen::drawLogo();
  std::ofstream output(argv[1], std::ios::binary);
  output.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  if (!output) {
    std::fprintf(stderr, "te_logogen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
