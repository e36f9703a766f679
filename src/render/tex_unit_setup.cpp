/*
 * Applies the fixed-function texturing set-ups and records which one was applied, so that end()
 * can undo it. init looks for GL_ARB_multitexture in the extension string and stores the two entry
 * points in the multitexture namespace. The two-unit set-ups, end() after them and multiTexCoord
 * all call through those pointers, so they need a successful init first. Each use* call writes
 * mode before it touches GL state. end() branches on that mode and then sets GL_REPLACE on
 * whichever unit is active at that point.
 */
#include "render/tex_unit_setup.h"

#include <cstring>

#include "platform/window.h"

namespace multitexture {
PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB = nullptr;
}  // namespace multitexture

bool TexUnitSetup::listsMultitexture(const char* extensions) {
  // No extension string (no context) means no extension.
  return extensions != nullptr && std::strstr(extensions, "GL_ARB_multitexture") != nullptr;
}

bool TexUnitSetup::hasMultitexture() const {
  return listsMultitexture(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
}

bool TexUnitSetup::init() {
  return init(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), platform::glProcAddress);
}

// A string without the extension returns false before any look-up, so both pointers keep their
// earlier values, which are null if init never succeeded.
bool TexUnitSetup::init(const char* extensions, ProcLookup lookup) {
  if (!listsMultitexture(extensions)) return false;
  multitexture::glActiveTextureARB = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(lookup("glActiveTextureARB"));
  multitexture::glMultiTexCoord2fARB = reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(lookup("glMultiTexCoord2fARB"));
  return true;
}

void TexUnitSetup::useSingle(const Texture& texture, GLenum envMode) {
  mode = MODE_SINGLE;
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(envMode));
  // These act on the texture still bound from the previous drawing: the new
  // one is bound only below. The scenes' look depends on it.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  texture.bind();
}

void TexUnitSetup::useSphereMap(const Texture& texture, GLenum envMode) {
  mode = MODE_SPHERE_MAP;
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(envMode));
  texture.bind();
}

namespace {

// Both two-unit set-ups; sphereMapped chooses whether unit 1 generates its coordinates.
void useDual(const Texture& texture0, const Texture& texture1, GLenum envMode0, GLenum envMode1, bool sphereMapped) {
  // glTexEnvi, glTexGeni and binding all act on the active unit, so unit 0 is fully set up before
  // unit 1 is activated.
  multitexture::glActiveTextureARB(GL_TEXTURE0_ARB);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(envMode0));
  texture0.bind();

  multitexture::glActiveTextureARB(GL_TEXTURE1_ARB);
  glEnable(GL_TEXTURE_2D);
  if (sphereMapped) {
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  } else {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
  }
  // Sphere-map mode is written on unit 1 in both cases; in the explicit case generation is off, so
  // the mode has no effect on drawing.
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(envMode1));
  texture1.bind();
  // Unit 1 stays active until end().
}

}  // namespace

void TexUnitSetup::useDualSphere(const Texture& texture0, const Texture& texture1, GLenum envMode0, GLenum envMode1) {
  mode = MODE_DUAL;
  useDual(texture0, texture1, envMode0, envMode1, true);
}

void TexUnitSetup::useDualExplicit(const Texture& texture0, const Texture& texture1, GLenum envMode0, GLenum envMode1) {
  mode = MODE_DUAL;
  useDual(texture0, texture1, envMode0, envMode1, false);
}

void TexUnitSetup::end() {
  switch (mode) {
    case MODE_SINGLE:
      glDisable(GL_TEXTURE_2D);
      break;
    case MODE_SPHERE_MAP:
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      glDisable(GL_TEXTURE_2D);
      break;
    case MODE_DUAL:
      // Unit 0 is activated again last, so the GL_REPLACE written below lands on unit 0 rather
      // than unit 1.
      multitexture::glActiveTextureARB(GL_TEXTURE0_ARB);
      glDisable(GL_TEXTURE_2D);
      multitexture::glActiveTextureARB(GL_TEXTURE1_ARB);
      glDisable(GL_TEXTURE_2D);
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      multitexture::glActiveTextureARB(GL_TEXTURE0_ARB);
      break;
    // mode is a public int; any value other than the three constants only resets the environment
    // of the active unit.
    default:
      break;
  }
  // Unit 0 after a two-unit set-up; unit 1 keeps its own environment.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

// Both units get the same (s, t), so in useDualExplicit texture1 is sampled where texture0 is.
void TexUnitSetup::multiTexCoord(float s, float t) {
  multitexture::glMultiTexCoord2fARB(GL_TEXTURE0_ARB, s, t);
  multitexture::glMultiTexCoord2fARB(GL_TEXTURE1_ARB, s, t);
}
