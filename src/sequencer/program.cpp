/*
 * Assembles the show. The first five slots hold real scene classes and the rest show their class
 * name, all sharing one ShowServices record; the sequencer gets non-owning pointers to them.
 * startUp sets depth state, checks multitexturing, opens and loads the music, then builds meshes
 * and textures with a loading screen after each asset. It initialises every scene, and only then
 * starts the music and restarts the clock at 0.
 */
#include "sequencer/program.h"

#include <GL/gl.h>

#include "meshgen/mesh_recipe.h"
#include "platform/dialogs.h"
#include "sequencer/loading_screen.h"
#include "scenes/credits_scene.h"
#include "scenes/deja_vu_scene.h"
#include "scenes/morph_scene.h"
#include "scenes/swarm_scene.h"
#include "scenes/title_scene.h"
#include "sequencer/placeholder_scene.h"
#include "texgen/texture_recipe.h"

// Entry i names the class that createScenes puts in slot i. The capture's per-scene statistics
// print these names as well.
const Sequencer::ClassNames SCENE_CLASS_NAMES = {
    "SwarmScene",    "TitleScene", "CreditsScene",  "DejaVuScene",    "MorphScene",
    "FountainScene", "EchoScene",  "LogoRoomScene", "GreetingsScene", "ClosingScene"};

std::array<std::unique_ptr<Scene>, Sequencer::SCENE_COUNT> createScenes(ShowServices& services) {
  std::array<std::unique_ptr<Scene>, Sequencer::SCENE_COUNT> scenes;
  scenes[0] = std::make_unique<SwarmScene>(services);
  scenes[1] = std::make_unique<TitleScene>(services);
  scenes[2] = std::make_unique<CreditsScene>(services);
  scenes[3] = std::make_unique<DejaVuScene>(services);
  scenes[4] = std::make_unique<MorphScene>(services);
  for (int i = 5; i < Sequencer::SCENE_COUNT; ++i) {
    scenes[i] = std::make_unique<PlaceholderScene>(services, SCENE_CLASS_NAMES[i]);
  }
  return scenes;
}

Sequencer::SceneTable Program::sceneTable(const std::array<std::unique_ptr<Scene>, Sequencer::SCENE_COUNT>& owned) {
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

void Program::buildAssets(const std::function<void()>& afterEachAsset) {
  buildMeshes(meshes, random, afterEachAsset);
  buildTextures(textures, random, afterEachAsset);
}

bool Program::startUp() {
  glDepthFunc(GL_LEQUAL);
  glClearDepth(1.0);

  // Each failure shows a box and sets quitRequested, so the caller's loop ends at once.
  auto fail = [this](const char* message) {
    platform::showError(message, "Error");
    sequencer.quitRequested = true;
    return false;
  };
  if (!texUnits.init()) return fail("No Multitexturing Support!");
  if (!music.init()) return fail("Sound Init Error!");
  if (!music.load("MODULE")) return fail("Music Load Error!");

  buildAssets([this] {
    // The total of 20 is one step per asset.
    showLoading(loadStep, 20, presenter, text);
    loadStep += 1;
  });

  for (auto& scene : scenes) scene->init();
  music.play();
  // The clock restarts at 0 right after play, so scene time and song position start together.
  clock.restart(0.0);
  return true;
}
