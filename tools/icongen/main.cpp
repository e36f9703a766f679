// Build-time tool: the program's icon from the logo.
//   te_icongen OUT_DIR
// writes OUT_DIR/trance-energy.ico (16, 32, 48 and 256 pixels) and
// OUT_DIR/trance-energy-256.png and -48.png for desktops that take PNG icons.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "icongen/icon.h"
#include "logogen/logo.h"

namespace {

// Checks the stream only after close, so a failure at open, write or the final flush all produce
// the message. Reports failure by returning false instead of throwing.
bool write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream output(path, std::ios::binary);
  output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  output.close();
  if (!output) {
    std::fprintf(stderr, "te_icongen: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: te_icongen OUT_DIR\n");
    return 1;
  }
  try {
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    // The logo is drawn in memory. emblemImage throws if its size is wrong, and the catch below
    // reports that.
    const icongen::IconImage large = icongen::emblemImage(logogen::drawLogo());
    std::vector<icongen::IconImage> images;
    // Each small size is filtered directly from the 256-pixel image rather than from the next size
    // up. images ends up as 16, 32, 48, 256, so images[2] is the 48-pixel one.
    for (int size : {16, 32, 48}) images.push_back(icongen::reduced(large, size));
    images.push_back(large);
    // The && chain short-circuits: after the first failed write, the later files are not written
    // and the exit code is 1.
    return write(folder / "trance-energy.ico", icongen::icoFile(images)) &&
                   write(folder / "trance-energy-256.png", icongen::pngFile(large)) &&
                   write(folder / "trance-energy-48.png", icongen::pngFile(images[2]))
               ? 0
               : 1;
  } catch (const std::exception& failure) {
    // Exceptions from creating the directory, drawing, filtering or encoding all end here with
    // exit code 1.
    std::fprintf(stderr, "te_icongen: %s\n", failure.what());
    return 1;
  }
}
