// The program's long-lived objects that the loading screen and the scenes
// draw with. The program entry owns every one of them for the whole run;
// scenes keep this record and reach them through it.
#pragma once

class BeatTable;
class FramePresenter;
class MeshBank;
class RandomSource;
class TexUnitSetup;
class TextPrinter;
class TextureBank;

struct ShowServices {
  FramePresenter& presenter;  // clearColor: the background of the next frame
  TexUnitSetup& texUnits;
  TextPrinter& text;
  const BeatTable& beats;
  TextureBank& textures;  // generated texture k is textures[k]
  MeshBank& meshes;       // generated mesh k is meshes[k]
  RandomSource& random;   // the program's one random source (main thread only)
};
