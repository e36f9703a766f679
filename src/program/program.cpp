/*
 * Builds the show: the shared services, the scenes that use them, and the sequencer, which gets
 * borrowed scene pointers along with the music and the clock. Start-up has three parts:
 * beginStartUp sets depth state, checks multitexturing and sound, loads the song and creates the
 * asset builder; loadingStep builds one asset step and draws a loading screen; finishStartUp
 * initialises the scenes, starts the music and zeroes the clock. startUp runs them back to back,
 * while the live show spreads them over turns of its loop.
 */
#include "program/program.h"

#include <GL/gl.h>

#include "platform/dialogs.h"
#include "render/picture.h"
#include "scenes/closing_scene.h"
#include "scenes/credits_scene.h"
#include "scenes/deja_vu_scene.h"
#include "scenes/echo_scene.h"
#include "scenes/fountain_scene.h"
#include "scenes/greetings_scene.h"
#include "scenes/logo_room_scene.h"
#include "scenes/morph_scene.h"
#include "scenes/swarm_scene.h"
#include "scenes/title_scene.h"
#include "sequencer/loading_screen.h"
#include "sequencer/show_assets.h"

// Listed in the same order as createScenes builds the scenes, so name i belongs to scene table
// entry i.
const Sequencer::ClassNames SCENE_CLASS_NAMES = {"SwarmScene",     "TitleScene",    "CreditsScene", "DejaVuScene",
                                                 "MorphScene",     "FountainScene", "EchoScene",    "LogoRoomScene",
                                                 "GreetingsScene", "ClosingScene"};

std::array<std::unique_ptr<Scene>, Sequencer::SCENE_COUNT> createScenes(ShowServices& services) {
  return {std::make_unique<SwarmScene>(services),     std::make_unique<TitleScene>(services),
          std::make_unique<CreditsScene>(services),   std::make_unique<DejaVuScene>(services),
          std::make_unique<MorphScene>(services),     std::make_unique<FountainScene>(services),
          std::make_unique<EchoScene>(services),      std::make_unique<LogoRoomScene>(services),
          std::make_unique<GreetingsScene>(services), std::make_unique<ClosingScene>(services)};
}

// Returns an empty string when the drawable is usable. It checks the driver's largest viewport
// first, then an exact size match only when exact is set, then whether any picture area fits.
std::string drawableProblem(int askedWidth, int askedHeight, bool exact) {
  const Picture& picture = currentPicture();
  const std::string asked = std::to_string(askedWidth) + "x" + std::to_string(askedHeight);
  const std::string given = std::to_string(picture.surfaceWidth) + "x" + std::to_string(picture.surfaceHeight);
  GLint largest[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
  if (picture.surfaceWidth > largest[0] || picture.surfaceHeight > largest[1]) {
    return "the OpenGL driver draws at most " + std::to_string(largest[0]) + "x" + std::to_string(largest[1]) +
           " pixels, less than " + given;
  }
  if (exact && (picture.surfaceWidth != askedWidth || picture.surfaceHeight != askedHeight)) {
    return "asked for " + asked + " pixels, the system gave " + given;
  }
  if (picture.area.empty()) return "no picture fits in " + given + " pixels";
  return {};
}

Sequencer::SceneTable Program::sceneTable(const std::array<std::unique_ptr<Scene>, Sequencer::SCENE_COUNT>& owned) {
  // The table only borrows the pointers; owned keeps the scenes.
  Sequencer::SceneTable table{};
  for (std::size_t i = 0; i < owned.size(); ++i) table[i] = owned[i].get();
  return table;
}

Program::Program(MusicSource& musicSource, ShowClock& showClock)
    : services{presenter, texUnits, text, beats, textures, meshes, random},
      scenes(createScenes(services)),
      sequencer(sceneTable(scenes), SCENE_CLASS_NAMES, musicSource, showClock, presenter),
      music(musicSource),
      clock(showClock) {}

Program::~Program() = default;

bool Program::startUp() {
  if (!beginStartUp()) return false;
  // The empty body is intended: loadingStep does the work and returns false once the builder is
  // finished or was never made.
  while (loadingStep()) {
  }
  finishStartUp();
  return true;
}

bool Program::beginStartUp() {
  glDepthFunc(GL_LEQUAL);
  glClearDepth(1.0);

  // Setting quitRequested lets the live show skip loading and end at its first turn.
  auto fail = [this](const char* message) {
    platform::showError(message, "Error");
    sequencer.quitRequested = true;
    return false;
  };
  if (!texUnits.init()) return fail("No Multitexturing Support!");
  if (!music.init()) return fail("Sound Init Error!");
  if (!music.load("MODULE")) return fail("Music Load Error!");
  assets = std::make_unique<ShowAssetBuilder>(meshes, textures, random);
  return true;
}

bool Program::loadingStep() {
  // No builder means beginStartUp failed, so there is nothing to build.
  if (!assets || !assets->buildNextStep()) return false;
  showLoading(loadStep, 20, presenter, text);
  loadStep += 1;
  return true;
}

// A missing builder counts as done, so a failed start-up does not wait on loading.
bool Program::loadingDone() const { return !assets || assets->done(); }

void Program::finishStartUp() {
  for (auto& scene : scenes) scene->init();
  music.play();
  // The clock restarts after play, so show time 0 is when the music starts.
  clock.restart(0.0);
}

// Empty when no assets were built.
std::string Program::contentDigest() const { return assets ? assets->digest().line() : std::string(); }
