// Plays the ten scenes without the music on a hidden window, the way the show
// does (time from the frame index, song position from the fixed order length,
// each scene from its first frame for as long as it is current in the show),
// writes the frames nearest the asked times as PNG files and prints each
// scene's frame costs; or marks one scene's frames for callgrind.
//
//   te_scene_frames [--out DIR] [--fps N] [--scene P] [--seconds S] [--at [P:]T[,...]]...
//   te_scene_frames --profile P [--frames N]
//
// P is a play position 0..9 (default: all ten in play order); S limits each
// scene's run; --at T saves every played scene's frame at scene time T, --at P:T
// only scene P's. Profiling (valgrind --tool=callgrind --instr-atstart=no)
// instruments N frames spread over scene P after one unmeasured pass; for perf,
// each scene's start is printed as a CLOCK_MONOTONIC time on stderr, and
// playFrame stays out of line for callgrind's --toggle-collect='*playFrame*'.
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

// valgrind's header comes with valgrind, which only the test set-up installs;
// without it the tool still measures, and --profile says what it needs.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
constexpr bool CAN_PROFILE = true;
#else
#define CALLGRIND_START_INSTRUMENTATION static_cast<void>(0)
#define CALLGRIND_STOP_INSTRUMENTATION static_cast<void>(0)
constexpr bool CAN_PROFILE = false;
#endif

#include "platform/image_file.h"
#include "program/program.h"
#include "sequencer/sequencer.h"
#include "sequencer/show_assets.h"

namespace {

constexpr double ORDER_SECONDS = 293760.0 / 44100.0;  // 128 rows of 3 ticks at 144 BPM
constexpr int ROWS_PER_ORDER = 128;
constexpr int DEJA_VU_POSITION = 3;
// The last scene is current from its switch until the show ends: the music
// stops at order 27 row 60, and the show quits 8 s after that switch.
constexpr double LAST_SCENE_SECONDS = 9.8;

int firstOrder(int position) { return position == 0 ? 0 : Sequencer::SCENE_SWITCH_ORDERS[position - 1]; }

double sceneSeconds(int position) {
  if (position == Sequencer::SCENE_COUNT - 1) return LAST_SCENE_SECONDS;
  return (Sequencer::SCENE_SWITCH_ORDERS[position] - firstOrder(position)) * ORDER_SECONDS;
}

// The frame record at a time into the scene at the given play position.
FrameInfo frameAt(int position, double sceneTime, double frameTime) {
  FrameInfo info;
  info.sceneTime = static_cast<float>(sceneTime);
  info.frameTime = static_cast<float>(frameTime);
  const double songPosition = firstOrder(position) + sceneTime / ORDER_SECONDS;  // in orders
  info.order = static_cast<int>(songPosition);
  info.row = static_cast<int>((songPosition - info.order) * ROWS_PER_ORDER);
  info.endOrder = Sequencer::SCENE_SWITCH_ORDERS[position];
  return info;
}

struct Shot {
  int position = -1;  // -1: every played scene
  double time = 0.0;  // seconds into the scene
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

struct FrameCost {
  double renderMs = 0.0;   // the scene's drawing until the rasterizer is done
  double presentMs = 0.0;  // the presentation
};

// One whole frame. Kept out of line so a profiler can collect just this.
[[gnu::noinline]] FrameCost playFrame(Scene& scene, const FrameInfo& info, FramePresenter& presenter) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  scene.render(info);
  glFinish();
  const auto rendered = Clock::now();
  presenter.present();
  const auto presented = Clock::now();
  return {std::chrono::duration<double, std::milli>(rendered - start).count(),
          std::chrono::duration<double, std::milli>(presented - rendered).count()};
}

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A whole decimal number, or false.
bool parseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

bool parsePosition(const std::string& text, int& position) {
  double value = 0.0;
  if (!parseNumber(text, value) || value != std::floor(value) || value < 0 || value >= Sequencer::SCENE_COUNT) {
    return false;
  }
  position = static_cast<int>(value);
  return true;
}

// "T", "P:T" or a comma-separated list of them.
bool parseShots(const std::string& value, std::vector<Shot>& shots) {
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find(',', start);
    if (end == std::string::npos) end = value.size();
    const std::string item = value.substr(start, end - start);
    const std::size_t colon = item.find(':');
    Shot shot;
    if (colon != std::string::npos && !parsePosition(item.substr(0, colon), shot.position)) return false;
    if (!parseNumber(colon == std::string::npos ? item : item.substr(colon + 1), shot.time)) return false;
    shots.push_back(shot);
    start = end + 1;
  }
  return true;
}

const char* const USAGE =
    "usage: te_scene_frames [--out DIR] [--fps N] [--scene P] [--seconds S] [--at [P:]T[,...]]...\n"
    "       te_scene_frames --profile P [--frames N]\n";

}  // namespace

int main(int argc, char** argv) {
  std::string out = ".";
  double fps = 10.0;
  int onlyScene = -1;
  double limit = 1e9;
  int profileScene = -1;
  int profileFrames = 3;
  std::vector<Shot> shots;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s", USAGE);
      return 2;
    }
    const std::string value = argv[++i];
    double number = 0.0;
    bool valid = true;
    if (arg == "--out")
      out = value;
    else if (arg == "--fps")
      valid = parseNumber(value, fps) && fps > 0.0;
    else if (arg == "--scene")
      valid = parsePosition(value, onlyScene);
    else if (arg == "--seconds")
      valid = parseNumber(value, limit) && limit >= 0.0;
    else if (arg == "--profile")
      valid = parsePosition(value, profileScene);
    else if (arg == "--frames") {
      valid = parseNumber(value, number) && number >= 1 && number <= 10000;
      profileFrames = static_cast<int>(number);
    } else if (arg == "--at")
      valid = parseShots(value, shots);
    else
      valid = false;
    if (!valid) {
      std::fprintf(stderr, "%s %s: not understood\n%s", arg.c_str(), value.c_str(), USAGE);
      return 2;
    }
  }

  if (profileScene >= 0 && !CAN_PROFILE) {
    std::fprintf(stderr, "--profile needs valgrind's header: install valgrind and build again\n");
    return 2;
  }

  FramePresenter presenter;
  presenter.setOffscreen(true);
  if (presenter.create("scene frames", 640, 480, 32, 16, nullptr, false) != GlWindow::CREATE_OK) {
    std::fprintf(stderr, "no GL window\n");
    return 1;
  }
  glDepthFunc(GL_LEQUAL);
  glClearDepth(1.0);
  // The loading screen's presentations leave a cleared buffer for the first frame.
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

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
  buildShowAssets(meshes, textures, random, [] {});
  ShowServices services{presenter, texUnits, text, beats, textures, meshes, random};
  std::array<std::unique_ptr<Scene>, Sequencer::SCENE_COUNT> scenes = createScenes(services);
  for (auto& scene : scenes) scene->init();

  // The deja-vu scene's far plane stays for the rest of the show: a run that
  // starts after it first renders one (unmeasured) frame of it.
  const int firstPlayed = profileScene >= 0 ? profileScene : std::max(onlyScene, 0);
  if (firstPlayed > DEJA_VU_POSITION) {
    scenes[DEJA_VU_POSITION]->render(FrameInfo{});
    presenter.present();
  }

  if (profileScene >= 0) {
    const double length = sceneSeconds(profileScene);
    // A first pass compiles the driver's shaders for every state the frames
    // use, so the measured pass sees steady-state frames.
    for (int pass = 0; pass < 2; ++pass) {
      for (int frame = 0; frame < profileFrames; ++frame) {
        const FrameInfo info = frameAt(profileScene, length * (frame + 0.5) / profileFrames, length / profileFrames);
        if (pass == 1) CALLGRIND_START_INSTRUMENTATION;
        scenes[profileScene]->render(info);
        glFinish();
        if (pass == 1) CALLGRIND_STOP_INSTRUMENTATION;
        presenter.present();
      }
    }
    for (auto& scene : scenes) scene->shutdown();
    presenter.destroy();
    return 0;
  }

  std::printf("%-3s %-15s %7s %12s %12s %8s %10s\n", "pos", "scene", "frames", "render ms", "present ms", "fps",
              "wall fps");
  for (int position = 0; position < Sequencer::SCENE_COUNT; ++position) {
    if (onlyScene >= 0 && position != onlyScene) continue;
    const int frames = static_cast<int>(std::floor(std::min(sceneSeconds(position), limit) * fps));
    std::vector<bool> saved(shots.size(), false);
    std::vector<double> renderMs;
    std::vector<double> presentMs;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "%s frames start at %ld.%09ld\n", SCENE_CLASS_NAMES[position], static_cast<long>(now.tv_sec),
                 now.tv_nsec);
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < frames; ++k) {
      const double t = k / fps;
      const FrameInfo info = frameAt(position, t, k == 0 ? 0.0 : 1.0 / fps);
      presenter.beforeSwap = nullptr;
      for (std::size_t s = 0; s < shots.size(); ++s) {
        const Shot& shot = shots[s];
        if (saved[s] || (shot.position >= 0 && shot.position != position) || std::fabs(t - shot.time) > 0.5 / fps) {
          continue;
        }
        saved[s] = true;
        char name[64];
        std::snprintf(name, sizeof name, "/scene-%d-t%05.2f.png", position, shot.time);
        const std::string path = out + name;
        presenter.beforeSwap = [path, info] {
          if (writeFrame(path)) std::printf("wrote %s (order %d row %d)\n", path.c_str(), info.order, info.row);
        };
      }
      const FrameCost cost = playFrame(*scenes[position], info, presenter);
      renderMs.push_back(cost.renderMs);
      presentMs.push_back(cost.presentMs);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double renderMedian = median(renderMs);
    const double presentMedian = median(presentMs);
    const double frameMedian = renderMedian + presentMedian;
    std::printf("%-3d %-15s %7d %12.2f %12.2f %8.1f %10.1f\n", position, SCENE_CLASS_NAMES[position], frames,
                renderMedian, presentMedian, frameMedian > 0 ? 1000.0 / frameMedian : 0.0,
                wall > 0 ? frames / wall : 0.0);
  }
  for (auto& scene : scenes) scene->shutdown();
  presenter.destroy();
  return 0;
}
