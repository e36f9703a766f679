// Looks at and times the last five scenes without the music: builds the
// generated assets on a hidden window, plays each scene from its first frame
// at a fixed frame rate (song position derived from the time), writes the
// frames nearest the asked times as PNG files and prints frames per second.
//
//   te_late_frames [--out DIR] [--fps N] [--scene P] [--seconds S] [--at T]...
//   P is a play position 5..9 (default: all five); S limits each scene's run.

#include <GL/gl.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "meshgen/mesh_recipe.h"
#include "platform/image_file.h"
#include "render/dot_text.h"
#include "render/tex_unit_setup.h"
#include "scenes/closing_scene.h"
#include "scenes/echo_scene.h"
#include "scenes/fountain_scene.h"
#include "scenes/greetings_scene.h"
#include "scenes/logo_room_scene.h"
#include "sequencer/beat_table.h"
#include "sequencer/show_services.h"
#include "shell/frame_presenter.h"
#include "texgen/texture_recipe.h"

namespace {

constexpr double ORDER_SECONDS = 293760.0 / 44100.0;  // one 128-row order of the program's song
constexpr int ROWS_PER_ORDER = 128;

struct ScenePlay {
  int position;
  const char* name;
  int firstOrder;
  double seconds;  // how long the scene is current in the show
};

const ScenePlay PLAYS[] = {
    {5, "FountainScene", 14, 2 * ORDER_SECONDS},  {6, "EchoScene", 16, 4 * ORDER_SECONDS},
    {7, "LogoRoomScene", 20, 2 * ORDER_SECONDS},  {8, "GreetingsScene", 22, 4 * ORDER_SECONDS},
    {9, "ClosingScene", 26, 9.8},
};

bool writeFrame(const std::string& path) {
  platform::Image image;
  image.width = 640;
  image.height = 480;
  image.channels = 3;
  image.pixels.resize(640 * 480 * 3);
  std::vector<std::uint8_t> rows(image.pixels.size());
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
  for (int y = 0; y < 480; ++y) {  // GL rows are bottom-up
    std::memcpy(&image.pixels[static_cast<std::size_t>(y) * 640 * 3],
                &rows[static_cast<std::size_t>(479 - y) * 640 * 3], 640 * 3);
  }
  std::string error;
  if (!platform::writePng(path, image, error, 1)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// One whole frame: the scene's drawing and the presentation that waits for
// the rasterizer. Kept out of line so a profiler can collect just this
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*playFrame*').
[[gnu::noinline]] void playFrame(Scene& scene, const FrameInfo& info, FramePresenter& presenter) {
  scene.render(info);
  presenter.present();
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = ".";
  double fps = 10.0;
  int onlyScene = -1;
  double limit = 1e9;
  std::vector<double> at;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--out") out = next();
    else if (arg == "--fps") fps = std::atof(next());
    else if (arg == "--scene") onlyScene = std::atoi(next());
    else if (arg == "--seconds") limit = std::atof(next());
    else if (arg == "--at") at.push_back(std::atof(next()));
    else {
      std::fprintf(stderr, "usage: te_late_frames [--out DIR] [--fps N] [--scene P] [--seconds S] [--at T]...\n");
      return 2;
    }
  }

  FramePresenter presenter;
  presenter.setOffscreen(true);
  if (presenter.create("late frames", 640, 480, 32, 16, nullptr, false) != GlWindow::CREATE_OK) {
    std::fprintf(stderr, "no GL window\n");
    return 1;
  }
  glDepthFunc(GL_LEQUAL);
  glClearDepth(1.0);
  TexUnitSetup texUnits;
  if (!texUnits.init()) {
    std::fprintf(stderr, "no multitexturing\n");
    return 1;
  }
  TextPrinter text;
  BeatTable beats;
  TextureBank textures;
  MeshBank meshes;
  RandomSource random;
  ShowServices show{presenter, texUnits, text, beats, textures, meshes, random};
  buildMeshes(meshes, random, [] {});
  buildTextures(textures, random, [] {});

  std::vector<std::unique_ptr<Scene>> scenes;
  scenes.push_back(std::make_unique<FountainScene>(show));
  scenes.push_back(std::make_unique<EchoScene>(show));
  scenes.push_back(std::make_unique<LogoRoomScene>(show));
  scenes.push_back(std::make_unique<GreetingsScene>(show));
  scenes.push_back(std::make_unique<ClosingScene>(show));
  for (auto& scene : scenes) scene->init();

  for (std::size_t s = 0; s < scenes.size(); ++s) {
    const ScenePlay& play = PLAYS[s];
    if (onlyScene >= 0 && onlyScene != play.position) continue;
    const double seconds = std::min(play.seconds, limit);
    const int frames = static_cast<int>(std::floor(seconds * fps));
    std::vector<bool> saved(at.size(), false);
    auto start = std::chrono::steady_clock::now();
    // For a profiler that records with CLOCK_MONOTONIC (perf record -k
    // CLOCK_MONOTONIC): samples from here on belong to this scene's frames.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "%s frames start at %ld.%09ld\n", play.name, static_cast<long>(now.tv_sec), now.tv_nsec);
    for (int k = 0; k < frames; ++k) {
      const double t = k / fps;
      FrameInfo info;
      info.sceneTime = static_cast<float>(t);
      info.frameTime = static_cast<float>(k == 0 ? 0.0 : 1.0 / fps);
      const double songTime = t + 1e-9;
      info.order = play.firstOrder + static_cast<int>(songTime / ORDER_SECONDS);
      info.row = static_cast<int>(std::fmod(songTime, ORDER_SECONDS) / ORDER_SECONDS * ROWS_PER_ORDER);
      info.endOrder = play.position == 9 ? 0 : PLAYS[s].firstOrder;
      presenter.beforeSwap = nullptr;
      for (std::size_t a = 0; a < at.size(); ++a) {
        if (!saved[a] && std::fabs(t - at[a]) <= 0.5 / fps) {
          saved[a] = true;
          char name[64];
          std::snprintf(name, sizeof name, "/scene-%d-t%05.2f.png", play.position, at[a]);
          const std::string path = out + name;
          presenter.beforeSwap = [path] { writeFrame(path); };
        }
      }
      playFrame(*scenes[s], info, presenter);
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-15s position %d: %d frames in %.2f s = %.1f frames per second\n", play.name,
                play.position, frames, wall, wall > 0 ? frames / wall : 0.0);
  }
  for (auto& scene : scenes) scene->shutdown();
  presenter.destroy();
  return 0;
}
