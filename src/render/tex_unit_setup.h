// The fixed-function texturing set-ups the scenes use (one plain texture, one
// sphere-mapped, two units with the second sphere-mapped or explicit) and the
// GL_ARB_multitexture check with its two entry points.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include "render/texture.h"

// The extension's entry points, fetched by TexUnitSetup::init (null before).
namespace multitexture {
extern PFNGLACTIVETEXTUREARBPROC glActiveTextureARB;
extern PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB;
}  // namespace multitexture

class TexUnitSetup {
 public:
  using ProcLookup = void* (*)(const char* name);

  static constexpr int MODE_SINGLE = 0;
  static constexpr int MODE_SPHERE_MAP = 1;
  static constexpr int MODE_DUAL = 2;

  int mode = MODE_SINGLE;  // which set-up was applied last; end() undoes it

  // Plain substring test of the current context's extension string.
  bool hasMultitexture() const;
  // The same test on a given extension string (null counts as no extensions).
  static bool listsMultitexture(const char* extensions);
  // False without the extension; otherwise fetches both entry points through
  // the platform layer (results not examined) and returns true.
  bool init();
  // init with the extension string and the look-up supplied.
  bool init(const char* extensions, ProcLookup lookup);

  // Texturing on, no texture generation, envMode, then GL_CLAMP wrapping on the
  // texture bound before the call, then texture bound.
  void useSingle(const Texture& texture, GLenum envMode);
  // Texturing and sphere-map generation of S and T on, envMode, texture bound.
  void useSphereMap(const Texture& texture, GLenum envMode);
  // Unit 0 plain with texture0 / envMode0; unit 1 sphere-mapped with texture1 /
  // envMode1. Unit 1 stays active until end().
  void useDualSphere(const Texture& texture0, const Texture& texture1, GLenum envMode0, GLenum envMode1);
  // As useDualSphere but unit 1 takes the coordinates of multiTexCoord.
  void useDualExplicit(const Texture& texture0, const Texture& texture1, GLenum envMode0, GLenum envMode1);
  // Undoes what the last set-up enabled, leaves unit 0 active and sets its
  // environment to GL_REPLACE (unit 1 keeps its own).
  void end();
  // The same texture coordinate on units 0 and 1.
  void multiTexCoord(float s, float t);
};
