// The layer's one context record, its start-up, and the lookups the gl*
// functions share: the error flag, the current matrix, the bound textures, the
// capability and client-array switches.
#include "gl_subset.h"

#include <GL/gl.h>
#include <emscripten/html5_webgl.h>

#include <cstdint>
#include <cstring>

#include "context.h"
#include "webgl.h"

namespace platform::web {

// The single record every gl* function reads and writes. initGlSubset replaces it with a
// default-built Context before anything else, so nothing from an earlier start-up carries over.
Context context;

// A pending error blocks later ones. With GL_INVALID_ENUM waiting, a following GL_INVALID_VALUE is
// dropped and the flag keeps GL_INVALID_ENUM.
void setError(GLenum error) {
  if (context.state.error == GL_NO_ERROR) context.state.error = error;
}

// Any mode other than GL_PROJECTION and GL_TEXTURE falls to the modelview stack. The texture case
// follows activeUnit, not clientActiveUnit, so glActiveTexture changes which matrix later matrix
// calls edit.
Matrix4& currentMatrix() {
  switch (context.state.matrixMode) {
    case GL_PROJECTION:
      return context.state.projection.top();
    case GL_TEXTURE:
      return context.state.textureMatrix[context.state.activeUnit].top();
    default:
      return context.state.modelview.top();
  }
}

// Makes the same choice as currentMatrix but hands back the whole stack, which push and pop need.
MatrixStack& currentStack() {
  switch (context.state.matrixMode) {
    case GL_PROJECTION:
      return context.state.projection;
    case GL_TEXTURE:
      return context.state.textureMatrix[context.state.activeUnit];
    default:
      return context.state.modelview;
  }
}

// unit indexes the units array directly, so it must be below UNITS. A name with no entry in the
// textures map also gives null.
TextureObject* boundTexture(int unit) {
  const GLuint name = context.state.units[unit].bound;
  if (name == 0) return nullptr;
  auto found = context.state.textures.find(name);
  return found == context.state.textures.end() ? nullptr : &found->second;
}

TextureUnit& activeUnit() { return context.state.units[context.state.activeUnit]; }

// GL_TEXTURE_2D and the two generation switches are per unit, so they resolve to the active unit's
// flags at the moment of the call. The caller reads or writes through the pointer.
bool* capabilityFlag(GLenum cap) {
  switch (cap) {
    case GL_BLEND:
      return &context.state.blend;
    case GL_DEPTH_TEST:
      return &context.state.depthTest;
    case GL_CULL_FACE:
      return &context.state.cullFace;
    case GL_SCISSOR_TEST:
      return &context.state.scissorTest;
    case GL_LINE_SMOOTH:
      return &context.state.lineSmooth;
    case GL_LIGHTING:
      return &context.state.lighting;
    case GL_NORMALIZE:
      return &context.state.normalize;
    case GL_TEXTURE_2D:
      return &activeUnit().enabled;
    case GL_TEXTURE_GEN_S:
      return &activeUnit().generateS;
    case GL_TEXTURE_GEN_T:
      return &activeUnit().generateT;
    default:
      return nullptr;
  }
}

// The texture-coordinate array follows clientActiveUnit rather than activeUnit, as
// GL_ARB_multitexture specifies.
ClientArray* clientArray(GLenum array) {
  switch (array) {
    case GL_VERTEX_ARRAY:
      return &context.state.vertexArray;
    case GL_NORMAL_ARRAY:
      return &context.state.normalArray;
    case GL_TEXTURE_COORD_ARRAY:
      return &context.state.texCoordArray[context.state.clientActiveUnit];
    default:
      return nullptr;
  }
}

// Expects the page's WebGL context to be current already: it only inspects that context's
// attributes and never creates one. Every false return leaves its reason in errorText.
bool initGlSubset(int drawableWidth, int drawableHeight) {
  context = Context{};
  // The pictures match the native build's only on a drawing buffer like its:
  // a depth buffer, one sample per pixel, and no alpha for the page to
  // composite with (the show clears with alpha 0).
  EmscriptenWebGLContextAttributes attributes;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_get_current_context();
  if (handle == 0 || emscripten_webgl_get_context_attributes(handle, &attributes) != EMSCRIPTEN_RESULT_SUCCESS) {
    context.errorText = "no current WebGL context";
    return false;
  }
  // WebGL 1, a missing depth buffer, multisampling or an alpha channel each refuse start-up.
  if (attributes.majorVersion < 2 || !attributes.depth || attributes.antialias || attributes.alpha) {
    context.errorText = "the WebGL context must be WebGL 2 with depth on and antialias and alpha off";
    return false;
  }
  context.renderer.vertexShader = compileShader(WEBGL_VERTEX_SHADER, VERTEX_SHADER);
  if (context.renderer.vertexShader == 0) return false;
  // The untextured program is made now, so that a shader fault shows at start.
  if (programFor({}, false) == nullptr) return false;

  // One vertex array and one buffer serve every batch. Attributes 0 to 3 are four floats each, at
  // byte offsets 0, 16, 32 and 48 inside a stride of FLOATS_PER_VERTEX floats.
  emscripten_glGenVertexArrays(1, &context.renderer.vertexArray);
  emscripten_glBindVertexArray(context.renderer.vertexArray);
  emscripten_glGenBuffers(1, &context.renderer.buffer);
  emscripten_glBindBuffer(WEBGL_ARRAY_BUFFER, context.renderer.buffer);
  const GLsizei stride = FLOATS_PER_VERTEX * sizeof(float);
  for (GLuint attribute = 0; attribute < 4; ++attribute) {
    emscripten_glEnableVertexAttribArray(attribute);
    emscripten_glVertexAttribPointer(attribute, 4, GL_FLOAT, 0, stride,
                                     reinterpret_cast<const void*>(static_cast<std::uintptr_t>(attribute * 16)));
  }
  context.renderer.batch.reserve(BATCH_LIMIT / 4);

  // Uploads are tightly packed here, whatever the program's alignment.
  emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Read-backs use an alignment of 4, the same value State's packAlignment starts at.
  emscripten_glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // The device limits replace the 4096 defaults only when WebGL reports positive values, so a
  // query that yields nothing keeps 4096.
  GLint largest = 0;
  emscripten_glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (largest > 0) context.state.maxTextureSize = largest;
  GLint dims[2] = {0, 0};
  emscripten_glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
  if (dims[0] > 0 && dims[1] > 0) context.state.maxViewport = {dims[0], dims[1]};

  context.state.viewport = {0, 0, drawableWidth, drawableHeight};
  context.state.scissor = {0, 0, drawableWidth, drawableHeight};
  // With stateApplied false, applyRasterState sends every setting once. The fresh applied copy
  // does not yet describe what WebGL holds.
  context.renderer.stateApplied = false;
  applyRasterState(currentDrawState());
  emscripten_glClearColor(0, 0, 0, 0);
  emscripten_glClearDepthf(1);
  return true;
}

// The pointer stays valid only until errorText next changes.
const char* glSubsetError() { return context.errorText.c_str(); }

// Only the multitexture entry points are served, each under both its ARB and its core name. A null
// name or any other name gives null.
void* glSubsetProcAddress(const char* name) {
  if (name == nullptr) return nullptr;
  struct Entry {
    const char* name;
    void* address;
  };
  static const Entry entries[] = {
      {"glActiveTextureARB", reinterpret_cast<void*>(&activeTexture)},
      {"glActiveTexture", reinterpret_cast<void*>(&activeTexture)},
      {"glClientActiveTextureARB", reinterpret_cast<void*>(&clientActiveTexture)},
      {"glClientActiveTexture", reinterpret_cast<void*>(&clientActiveTexture)},
      {"glMultiTexCoord2fARB", reinterpret_cast<void*>(&multiTexCoord2f)},
      {"glMultiTexCoord2f", reinterpret_cast<void*>(&multiTexCoord2f)},
  };
  for (const Entry& entry : entries) {
    if (std::strcmp(entry.name, name) == 0) return entry.address;
  }
  return nullptr;
}

}  // namespace platform::web
