// The program's long-lived objects and its start-up: one owner for the
// window and presenter, the texture-unit set-up, the text printer, the beat
// table, the two asset banks, the random source, the ten scenes and the
// sequencer. The live show and the offline capture both run through it.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "meshgen/mesh_bank.h"
#include "music/music_source.h"
#include "render/dot_text.h"
#include "render/random_source.h"
#include "render/tex_unit_setup.h"
#include "sequencer/beat_table.h"
#include "sequencer/scene.h"
#include "sequencer/sequencer.h"
#include "sequencer/show_assets.h"
#include "sequencer/show_services.h"
#include "shell/frame_presenter.h"
#include "shell/perf_timer.h"
#include "texgen/texture_bank.h"

// The window's caption: the production's title line, 43 characters ending in two spaces.
inline constexpr char WINDOW_CAPTION[] = "trance energy :: a real-time opengl intro  ";
static_assert(sizeof(WINDOW_CAPTION) - 1 == 43);

class Program {
 public:
  Program(MusicSource& music, ShowClock& clock);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();

  // Start-up with the window and its context in place: GL defaults, the
  // multitexture check, music init and load of "MODULE", the meshes and
  // textures behind the loading screen, every scene's init, play, and the
  // clock restarted at 0. On a failure shows its error box, requests the quit
  // and returns false.
  bool startUp();

  // The same start-up in three parts, for a loop that must return to the
  // system between loading screens (a browser shows a frame only then):
  // beginStartUp runs up to the music load (false after a failure, as
  // startUp); loadingStep builds one step of the content and shows its
  // loading screen, false once all 20 are done; finishStartUp initialises
  // the scenes, starts the music and restarts the clock.
  bool beginStartUp();
  bool loadingStep();
  // True once every loading step is built (or start-up failed before them).
  bool loadingDone() const;
  void finishStartUp();
  // The digest of the content built so far (ContentDigest::line), empty before beginStartUp.
  std::string contentDigest() const;

  FramePresenter presenter;
  TexUnitSetup texUnits;
  TextPrinter text;
  BeatTable beats;
  TextureBank textures;
  MeshBank meshes;
  RandomSource random;
  ShowServices services;
  std::array<std::unique_ptr<Scene>, Sequencer::SCENE_COUNT> scenes;  // play order
  Sequencer sequencer;
  int loadStep = 1;  // next loading-screen step

 private:
  static Sequencer::SceneTable sceneTable(const std::array<std::unique_ptr<Scene>, Sequencer::SCENE_COUNT>& owned);

  MusicSource& music;
  ShowClock& clock;
  std::unique_ptr<ShowAssetBuilder> assets;  // from beginStartUp on
};

// Why the window just created cannot show the picture at the asked size, or
// empty when it can: its drawable is larger than the GL's largest viewport,
// or, when exact (a capture, whose frames are the whole drawable), not the
// asked size.
std::string drawableProblem(int askedWidth, int askedHeight, bool exact);

// The scenes' class names in play order (for the timeline).
extern const Sequencer::ClassNames SCENE_CLASS_NAMES;

// Creates the ten scenes in play order.
std::array<std::unique_ptr<Scene>, Sequencer::SCENE_COUNT> createScenes(ShowServices& services);
