// The gl* entry points for switches and queries, blending, depth, culling
// and clears: they set the context record; the batch takes the state when its
// next primitive arrives.
#include <GL/gl.h>

#include <algorithm>
#include <array>

#include "context.h"
#include "webgl.h"

using namespace platform::web;

extern "C" {

// ---- State switches and queries

void glEnable(GLenum cap) {
  // capabilityFlag resolves the texture switches against the active unit, so
  // glEnable(GL_TEXTURE_2D) affects only the unit chosen by glActiveTexture.
  if (bool* flag = capabilityFlag(cap))
    *flag = true;
  else
    setError(GL_INVALID_ENUM);
}

void glDisable(GLenum cap) {
  if (bool* flag = capabilityFlag(cap))
    *flag = false;
  else
    setError(GL_INVALID_ENUM);
}

GLboolean glIsEnabled(GLenum cap) {
  if (bool* flag = capabilityFlag(cap)) return *flag ? GL_TRUE : GL_FALSE;
  // Client-array names are answered here too, so one query covers both kinds of switch; a name
  // known to neither gives GL_FALSE without recording an error.
  if (ClientArray* array = clientArray(cap)) return array->enabled ? GL_TRUE : GL_FALSE;
  return GL_FALSE;
}

void glEnableClientState(GLenum array) {
  if (ClientArray* a = clientArray(array))
    a->enabled = true;
  else
    setError(GL_INVALID_ENUM);
}

void glDisableClientState(GLenum array) {
  if (ClientArray* a = clientArray(array))
    a->enabled = false;
  else
    setError(GL_INVALID_ENUM);
}

GLenum glGetError(void) {
  // Only the first error since the last call is held, because setError keeps an existing one;
  // reading it resets the record to GL_NO_ERROR.
  const GLenum error = context.state.error;
  context.state.error = GL_NO_ERROR;
  return error;
}

const GLubyte* glGetString(GLenum name) {
  const char* text = nullptr;
  switch (name) {
    case GL_VENDOR:
      text = "trance energy";
      break;
    case GL_RENDERER:
      text = "OpenGL 1.x subset on WebGL 2";
      break;
    case GL_VERSION:
      // Textures of any size, as WebGL 2 has them.
      text = "2.1 WebGL 2 subset";
      break;
    case GL_EXTENSIONS:
      text = "GL_ARB_multitexture GL_ARB_texture_non_power_of_two";
      break;
    default:
      setError(GL_INVALID_ENUM);
      return nullptr;
  }
  // The texts are string literals, so the pointer stays valid for the whole run; an unknown name
  // gives null and GL_INVALID_ENUM.
  return reinterpret_cast<const GLubyte*>(text);
}

void glGetIntegerv(GLenum pname, GLint* params) {
  switch (pname) {
    case GL_VIEWPORT:
      // Four values are written (x, y, width, height), so params must have room for four.
      std::copy(context.state.viewport.begin(), context.state.viewport.end(), params);
      break;
    case GL_SCISSOR_BOX:
      std::copy(context.state.scissor.begin(), context.state.scissor.end(), params);
      break;
    case GL_MAX_TEXTURE_SIZE:
      params[0] = context.state.maxTextureSize;
      break;
    case GL_MAX_VIEWPORT_DIMS:
      params[0] = context.state.maxViewport[0];
      params[1] = context.state.maxViewport[1];
      break;
    case GL_MATRIX_MODE:
      params[0] = static_cast<GLint>(context.state.matrixMode);
      break;
    case GL_TEXTURE_BINDING_2D:
      // This is the name bound on the active unit, even when that unit is disabled or its texture
      // is incomplete and nothing of it is drawn.
      params[0] = static_cast<GLint>(activeUnit().bound);
      break;
    case GL_ACTIVE_TEXTURE_ARB:
      // Given back as an enumerant rather than an index: unit 1 reads as GL_TEXTURE0_ARB + 1.
      params[0] = static_cast<GLint>(GL_TEXTURE0_ARB + context.state.activeUnit);
      break;
    case GL_MAX_TEXTURE_UNITS_ARB:
      params[0] = UNITS;
      break;
    case GL_PACK_ALIGNMENT:
      params[0] = context.state.packAlignment;
      break;
    case GL_UNPACK_ALIGNMENT:
      params[0] = context.state.unpackAlignment;
      break;
    case GL_DOUBLEBUFFER:
      // Always 1: the WebGL drawing buffer plays the part of the back buffer.
      params[0] = 1;
      break;
    case GL_READ_BUFFER:
      params[0] = static_cast<GLint>(context.state.readBuffer);
      break;
    default:
      setError(GL_INVALID_ENUM);
      break;
  }
}

void glGetFloatv(GLenum pname, GLfloat* params) {
  switch (pname) {
    case GL_MODELVIEW_MATRIX:
      std::copy(context.state.modelview.top().m.begin(), context.state.modelview.top().m.end(), params);
      break;
    case GL_PROJECTION_MATRIX:
      std::copy(context.state.projection.top().m.begin(), context.state.projection.top().m.end(), params);
      break;
    case GL_CURRENT_COLOR:
      std::copy(context.state.color.begin(), context.state.color.end(), params);
      break;
    case GL_LINE_WIDTH:
      params[0] = context.state.lineWidth;
      break;
    case GL_ALIASED_LINE_WIDTH_RANGE:
    case GL_SMOOTH_LINE_WIDTH_RANGE:
      // Lines are quads here: any width up to the largest viewport side.
      params[0] = 1.0f;
      // Example: a largest viewport of 4096 x 8192 gives a line width range of 1 to 8192.
      params[1] = static_cast<GLfloat>(std::max(context.state.maxViewport[0], context.state.maxViewport[1]));
      break;
    default: {
      GLint values[4] = {0, 0, 0, 0};
      // Any other name goes through the integer query and is converted to float; an unknown name
      // records GL_INVALID_ENUM there.
      glGetIntegerv(pname, values);
      for (int i = 0; i < 4; ++i) params[i] = static_cast<GLfloat>(values[i]);
      break;
    }
  }
}

// Hints are accepted and have no effect.
void glHint(GLenum, GLenum) {}

void glFinish(void) {
  // The waiting batch is drawn first, so WebGL's finish covers every primitive issued up to this
  // call.
  flush();
  emscripten_glFinish();
}

void glFlush(void) {
  flush();
  emscripten_glFlush();
}

// ---- Fragment operations and clears

void glBlendFunc(GLenum sfactor, GLenum dfactor) {
  // The factors are stored without checking; WebGL sees them only when a batch is drawn or a clear
  // applies the state.
  context.state.blendSource = sfactor;
  context.state.blendDestination = dfactor;
}

void glDepthFunc(GLenum func) { context.state.depthFunction = func; }

// Any nonzero value counts as true.
void glDepthMask(GLboolean flag) { context.state.depthMask = flag != GL_FALSE; }

void glCullFace(GLenum mode) { context.state.cullMode = mode; }

void glFrontFace(GLenum mode) { context.state.frontFace = mode; }

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
  // Clamping happens on entry, so the clear always receives values within [0, 1].
  context.state.clearColor = {std::clamp(red, 0.0f, 1.0f), std::clamp(green, 0.0f, 1.0f), std::clamp(blue, 0.0f, 1.0f),
                              std::clamp(alpha, 0.0f, 1.0f)};
}

void glClearDepth(GLclampd depth) { context.state.clearDepth = static_cast<float>(std::clamp(depth, 0.0, 1.0)); }

void glClear(GLbitfield mask) {
  // Earlier primitives must reach WebGL before the clear; otherwise they would be drawn after it
  // and survive it.
  flush();
  // The clear honours the scissor box and the depth mask, as the GL's does.
  applyRasterState(currentDrawState());
  const std::array<float, 4>& color = context.state.clearColor;
  emscripten_glClearColor(color[0], color[1], color[2], color[3]);
  emscripten_glClearDepthf(context.state.clearDepth);
  // Only the colour and depth bits are passed on; any other bit in mask is dropped.
  emscripten_glClear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
}

}  // extern "C"
