// Plays the first five scenes offline the way the show does (time from the
// frame index, song position from the fixed order length) and writes chosen
// frames as PNG files, or measures frame rates, or marks one scene's frames
// for callgrind (valgrind --tool=callgrind --instr-atstart=no).
//
//   te_early_scene_frames OUT_DIR [--fps N] [--until SECONDS]
//                         [--shots SCENE:T,SCENE:T,...] [--profile SCENE --frames N]
#include <GL/gl.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "meshgen/mesh_bank.h"
#include "meshgen/mesh_recipe.h"
#include "platform/image_file.h"
#include "render/dot_text.h"
#include "render/overlay.h"
#include "render/random_source.h"
#include "render/tex_unit_setup.h"
#include "scenes/credits_scene.h"
#include "scenes/deja_vu_scene.h"
#include "scenes/morph_scene.h"
#include "scenes/swarm_scene.h"
#include "scenes/title_scene.h"
#include "sequencer/beat_table.h"
#include "sequencer/show_services.h"
#include "shell/frame_presenter.h"
#include "texgen/texture_bank.h"
#include "texgen/texture_recipe.h"

namespace {

// 293760 samples at 44100 Hz is about 6.661 s per order, which is 765 samples per tick over 384
// ticks.
constexpr double ORDER_SECONDS = 293760.0 / 44100.0;  // 128 rows of 3 ticks at 144 BPM
constexpr int ROWS_PER_ORDER = 128;
constexpr int SCENES = 5;
// Scene i runs orders FIRST_ORDER[i] up to FIRST_ORDER[i + 1]; the extra last entry is the end.
// For example, the credits scene plays orders 7 to 9, about 19.98 s.
constexpr int FIRST_ORDER[SCENES + 1] = {0, 4, 7, 10, 11, 14};
// Indexed like the scenes array and FIRST_ORDER; used in file names and the table.
const char* const NAMES[SCENES] = {"swarm", "title", "credits", "deja_vu", "morph"};

// taken makes sure each shot is written at most once.
struct Shot {
  int scene = 0;
  double time = 0.0;  // seconds into the scene
  bool taken = false;
};

// Pack alignment 1 keeps the 1920-byte RGB rows tightly packed with no padding.
std::vector<std::uint8_t> readFrame() {
  std::vector<std::uint8_t> rows(640u * 480u * 3u);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
  return rows;
}

// Expects a full 640×480 RGB frame; output row y comes from GL row 479 - y.
bool writeFrame(const std::string& path, const std::vector<std::uint8_t>& rows) {
  platform::Image image;
  image.width = 640;
  image.height = 480;
  image.channels = 3;
  image.pixels.resize(rows.size());
  for (int y = 0; y < 480; ++y) {  // GL rows are bottom-up
    std::copy_n(rows.begin() + (479 - y) * 640 * 3, 640 * 3, image.pixels.begin() + y * 640 * 3);
  }
  std::string error;
  if (!platform::writePng(path, image, error, 1)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// Takes a copy and sorts it; for an even count it returns the upper middle, so 4 values give index
// 2.
double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s OUT_DIR [--fps N] [--until S] [--shots SCENE:T,...] [--profile SCENE --frames N]\n",
                 argv[0]);
    return 1;
  }
  const std::string outDir = argv[1];
  double fps = 10.0;
  // By default the run ends where the fifth scene ends: 14 orders, about 93.26 s.
  double until = FIRST_ORDER[SCENES] * ORDER_SECONDS;
  int profileScene = -1;
  int profileFrames = 3;
  std::vector<Shot> shots;
  // Options are read in pairs; an unknown option and its value are ignored, and so is a trailing
  // unpaired argument. atof and atoi give 0 for text that is not a number.
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const std::string value = argv[i + 1];
    if (option == "--fps") fps = std::atof(value.c_str());
    if (option == "--until") until = std::atof(value.c_str());
    if (option == "--profile") profileScene = std::atoi(value.c_str());
    if (option == "--frames") profileFrames = std::atoi(value.c_str());
    if (option == "--shots") {
      std::size_t start = 0;
      while (start < value.size()) {
        std::size_t end = value.find(',', start);
        if (end == std::string::npos) end = value.size();
        const std::string item = value.substr(start, end - start);
        const std::size_t colon = item.find(':');
        if (colon != std::string::npos) {
          // atoi stops at the colon, so "2:5.5" gives scene 2 at 5.5 s; items without a colon are
          // dropped.
          shots.push_back(Shot{std::atoi(item.c_str()), std::atof(item.c_str() + colon + 1), false});
        }
        start = end + 1;
      }
    }
  }

  FramePresenter presenter;
  presenter.setOffscreen(true);
  if (presenter.create("scenes", 640, 480, 32, 16, nullptr, false) != GlWindow::CREATE_OK) {
    std::fprintf(stderr, "no GL window\n");
    return 1;
  }
  glDepthFunc(GL_LEQUAL);
  glClearDepth(1.0);
  // The loading screen's presentations leave a cleared buffer for the first frame.
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  TexUnitSetup texUnits;
  TextPrinter text;
  BeatTable beats;
  TextureBank textures;
  MeshBank meshes;
  RandomSource random;
  if (!texUnits.init()) {
    std::fprintf(stderr, "no multitexturing\n");
    return 1;
  }
  buildMeshes(meshes, random, [] {});
  buildTextures(textures, random, [] {});
  ShowServices services{presenter, texUnits, text, beats, textures, meshes, random};

  // The order here must match NAMES and FIRST_ORDER.
  std::unique_ptr<Scene> scenes[SCENES] = {
      std::make_unique<SwarmScene>(services), std::make_unique<TitleScene>(services),
      std::make_unique<CreditsScene>(services), std::make_unique<DejaVuScene>(services),
      std::make_unique<MorphScene>(services)};
  for (auto& scene : scenes) scene->init();

  std::vector<double> renderMs[SCENES];
  std::vector<double> readMs[SCENES];
  std::vector<std::uint8_t> pending;
  // Copies the back buffer into pending just before each swap, so after present() a shot writes
  // the frame that was just drawn.
  presenter.beforeSwap = [&] { pending = readFrame(); };

  // Profiling: render one frame of the deja-vu scene first when the profiled
  // scene comes after it (its far plane stays for the rest of the run), then
  // only the profiled scene's frames, spread over its time.
  if (profileScene >= 0) {
    // Index 3 is the deja-vu scene.
    if (profileScene > 3) {
      scenes[3]->render(FrameInfo{});
      presenter.present();
    }
    // profileScene must be 0 to 4, because it indexes FIRST_ORDER[profileScene + 1] and scenes.
    const double length = (FIRST_ORDER[profileScene + 1] - FIRST_ORDER[profileScene]) * ORDER_SECONDS;
    // Frames sit at the centres of equal slices: for the credits scene (about 19.98 s) with 3
    // frames, they fall at about 3.33, 9.99 and 16.65 s.
    const auto frameAt = [&](int frame) {
      FrameInfo info;
      info.sceneTime = static_cast<float>(length * (frame + 0.5) / profileFrames);
      const double songTime = FIRST_ORDER[profileScene] * ORDER_SECONDS + info.sceneTime;
      info.order = static_cast<int>(songTime / ORDER_SECONDS);
      info.row = static_cast<int>((songTime / ORDER_SECONDS - info.order) * ROWS_PER_ORDER);
      info.endOrder = FIRST_ORDER[profileScene + 1];
      return info;
    };
    // A first pass compiles the driver's shaders for every state the frames
    // use, so the measured pass sees steady-state frames.
    for (int pass = 0; pass < 2; ++pass) {
      for (int frame = 0; frame < profileFrames; ++frame) {
        const FrameInfo info = frameAt(frame);
        if (pass == 1) CALLGRIND_START_INSTRUMENTATION;
        scenes[profileScene]->render(info);
        glFinish();
        if (pass == 1) CALLGRIND_STOP_INSTRUMENTATION;
        presenter.present();
      }
    }
    presenter.destroy();
    return 0;
  }

  // The defaults give 93.26 × 10 = 932 frames.
  const int frameCount = static_cast<int>(until * fps);
  int current = 0;
  float lastTime = 0.0f;
  for (int frame = 0; frame < frameCount; ++frame) {
    const double songTime = frame / fps;
    const int order = static_cast<int>(songTime / ORDER_SECONDS);
    while (current + 1 < SCENES && order >= FIRST_ORDER[current + 1]) ++current;
    // Stops at order 14, the end of the fifth scene, even if until asks for more.
    if (order >= FIRST_ORDER[SCENES]) break;
    FrameInfo info;
    info.sceneTime = static_cast<float>(songTime - FIRST_ORDER[current] * ORDER_SECONDS);
    // The first frame gets 0, and each later frame gets the time since the one before it.
    info.frameTime = static_cast<float>(songTime) - lastTime;
    lastTime = static_cast<float>(songTime);
    info.order = order;
    // The fractional order times 128: 10 s is 1.501 orders, which gives order 1, row 64.
    info.row = static_cast<int>((songTime / ORDER_SECONDS - order) * ROWS_PER_ORDER);
    info.endOrder = FIRST_ORDER[current + 1];

    const auto start = std::chrono::steady_clock::now();
    scenes[current]->render(info);
    glFinish();
    const auto rendered = std::chrono::steady_clock::now();
    presenter.present();
    const auto presented = std::chrono::steady_clock::now();
    renderMs[current].push_back(std::chrono::duration<double, std::milli>(rendered - start).count());
    readMs[current].push_back(std::chrono::duration<double, std::milli>(presented - rendered).count());

    for (Shot& shot : shots) {
      // A shot is taken on the first frame of its scene that is no more than half a frame interval
      // before the asked time or any time after it.
      if (shot.taken || shot.scene != current || info.sceneTime + 0.5 / fps < shot.time) continue;
      shot.taken = true;
      char name[128];
      // The file name carries the frame's actual scene time, not the asked time.
      std::snprintf(name, sizeof name, "%s/%d-%s-%06.2f.png", outDir.c_str(), current, NAMES[current],
                    static_cast<double>(info.sceneTime));
      if (writeFrame(name, pending)) std::printf("wrote %s (order %d row %d)\n", name, order, info.row);
    }
  }

  std::printf("%-8s %7s %12s %12s %8s\n", "scene", "frames", "render ms", "present ms", "fps");
  for (int scene = 0; scene < SCENES; ++scene) {
    // Scenes that played no frames, for example because until cut them off, are left out of the
    // table.
    if (renderMs[scene].empty()) continue;
    const double renderMedian = median(renderMs[scene]);
    const double presentMedian = median(readMs[scene]);
    std::printf("%-8s %7zu %12.2f %12.2f %8.1f\n", NAMES[scene], renderMs[scene].size(), renderMedian,
                presentMedian, 1000.0 / (renderMedian + presentMedian));
  }
  for (auto& scene : scenes) scene->shutdown();
  presenter.destroy();
  return 0;
}
