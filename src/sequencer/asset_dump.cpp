/*
 * Writes the generated content to a directory. It creates the directory, builds the meshes and
 * textures from one random source and dumps both, then copies the embedded MODULE resource to
 * module.xm and turns the VEXMOR1 resource into logo.png. writeAssets stops at the first failure
 * and reports it through its error string. dumpAssets turns that into a message on stderr and exit
 * code 1, or a summary on stdout and 0.
 */
#include "sequencer/asset_dump.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "meshgen/mesh_dump.h"
#include "meshgen/mesh_recipe.h"
#include "platform/files.h"
#include "platform/image_file.h"
#include "platform/resources.h"
#include "render/random_source.h"
#include "texgen/texture_recipe.h"

namespace {

// Side of the square logo: the grey resource is read as LOGO_SIZE rows of LOGO_SIZE bytes, one
// byte per pixel.
constexpr int LOGO_SIZE = 256;

bool writeBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string& error) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream's failure state covers both an open that failed and a short write, so this one
  // check reports either, with the file's name.
  if (!file) {
    error = "cannot write " + platform::fileName(path);
    return false;
  }
  return true;
}

// The logo's grey bytes as an RGB image; a short resource leaves the rest black.
platform::Image logoImage(std::span<const std::uint8_t> grey) {
  platform::Image image;
  image.width = LOGO_SIZE;
  image.height = LOGO_SIZE;
  image.channels = 3;
  image.pixels.assign(LOGO_SIZE * LOGO_SIZE * 3, 0);
  // Bytes past 256 x 256 = 65536 are ignored. Grey byte i becomes the red, green and blue of pixel
  // i.
  std::size_t count = std::min<std::size_t>(grey.size(), LOGO_SIZE * LOGO_SIZE);
  for (std::size_t i = 0; i < count; ++i) {
    image.pixels[i * 3] = image.pixels[i * 3 + 1] = image.pixels[i * 3 + 2] = grey[i];
  }
  return image;
}

}  // namespace

bool writeAssets(const std::string& directory, std::string& error) {
  std::error_code code;
  const std::filesystem::path base = platform::filePath(directory);
  std::filesystem::create_directories(base, code);
  // The is_directory test also rejects a path that exists but is not a directory, whatever
  // create_directories reported.
  if (code || !std::filesystem::is_directory(base)) {
    error = "cannot create directory " + directory + (code ? ": " + code.message() : "");
    return false;
  }
  // The meshes take the random source's first draws; the textures continue from there.
  RandomSource random;
  MeshBank meshes;
  // The empty callback leaves out the per-asset hook that start-up uses for its loading screen.
  buildMeshes(meshes, random, [] {});
  if (!dumpMeshes(directory, meshes, error)) return false;
  if (!dumpTextures(directory, random, error)) return false;

  auto module = platform::findResource("MODULE");
  // Without the music resource the function returns here, so the logo is not written either.
  if (module.empty()) {
    error = "the program has no embedded MODULE resource";
    return false;
  }
  if (!writeBytes(base / "module.xm", module, error)) return false;
  // A missing VEXMOR1 resource is not an error here: its empty span gives an all-black logo.
  return platform::writePng(platform::fileName(base / "logo.png"), logoImage(platform::findResource("VEXMOR1")), error);
}

int dumpAssets(const std::string& directory) {
  std::string error;
  if (!writeAssets(directory, error)) {
    std::fprintf(stderr, "trance-energy: %s\n", error.c_str());
    return 1;
  }
  std::printf("Wrote meshes, textures, module.xm and logo.png to %s\n", directory.c_str());
  return 0;
}
