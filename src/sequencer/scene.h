// The scene interface and the per-frame record the sequencer hands to the
// current scene. Scenes take everything they animate from FrameInfo (the
// clock and the song position) and read no clock of their own.
//
// A capture that starts late runs the frames before its start hidden
// (FramePresenter::setFramesHidden): render() is called for every one of them
// and makes all its GL calls, so everything a scene keeps on the CPU
// (particles, draws from the random source, matrices it reads back) and the
// GL state it leaves behind advance exactly as in a shown frame, but no pixel
// is drawn, cleared or copied. For the first shown frame to be identical, bit
// for bit, to the same frame of a capture started earlier, a scene must not
// carry pixels from one frame into the next: every frame starts from the
// presenter's clear, and a texture captured from the frame (RenderTarget) is
// drawn only in the frame that captured it. No feedback from the previous
// frame's picture, no switching off the presenter's clears for trails, no
// read-back of pixels into CPU state.
#pragma once

struct FrameInfo {
  float sceneTime = 0.0f;  // seconds since this scene became current
  float frameTime = 0.0f;  // seconds since the previous tick's second clock reading
  int order = 0;           // song order now heard
  int endOrder = 0;        // song order at which this scene ends; 0 for the last scene
  int row = 0;             // row now heard within the playing pattern
};

class Scene {
 public:
  virtual ~Scene() = default;
  // Slot order: init, render, shutdown. The sequencer ignores the results.
  virtual int init() = 0;                         // once at start-up, after the assets exist
  virtual int render(const FrameInfo& info) = 0;  // once per frame while current
  virtual int shutdown() = 0;                     // once at exit (also when init never ran)

 protected:
  // The one operation shared by every slot a scene has nothing to do in.
  static int doNothing() { return 0; }
};
