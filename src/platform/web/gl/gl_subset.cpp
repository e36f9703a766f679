// The GL subset on WebGL 2: state kept here, vertices processed on the CPU,
// batches drawn by one shader program. See gl_subset.h.
#include "gl_subset.h"

#include <GL/gl.h>
#include <emscripten/html5_webgl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gl_math.h"
#include "line_geometry.h"
#include "mipmap_chain.h"
#include "pixel_formats.h"

// WebGL 2 under emscripten's second set of names, so that the plain gl* names
// can be ours.
extern "C" {
// All WebGL work in this file goes through these names; the gl* functions further down keep their
// own state and call WebGL only where it has to act.
void emscripten_glEnable(GLenum cap);
void emscripten_glDisable(GLenum cap);
void emscripten_glBlendFunc(GLenum sfactor, GLenum dfactor);
void emscripten_glDepthFunc(GLenum func);
void emscripten_glDepthMask(GLboolean flag);
void emscripten_glCullFace(GLenum mode);
void emscripten_glFrontFace(GLenum mode);
void emscripten_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void emscripten_glScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void emscripten_glClear(GLbitfield mask);
void emscripten_glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void emscripten_glClearDepthf(GLfloat depth);
void emscripten_glGenTextures(GLsizei n, GLuint* textures);
void emscripten_glDeleteTextures(GLsizei n, const GLuint* textures);
void emscripten_glBindTexture(GLenum target, GLuint texture);
void emscripten_glActiveTexture(GLenum texture);
void emscripten_glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                             GLint border, GLenum format, GLenum type, const void* pixels);
void emscripten_glTexParameteri(GLenum target, GLenum pname, GLint param);
void emscripten_glCopyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width,
                                 GLsizei height, GLint border);
void emscripten_glPixelStorei(GLenum pname, GLint param);
void emscripten_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                             void* pixels);
void emscripten_glFinish(void);
void emscripten_glFlush(void);
void emscripten_glGetIntegerv(GLenum pname, GLint* data);
GLuint emscripten_glCreateShader(GLenum type);
void emscripten_glShaderSource(GLuint shader, GLsizei count, const char* const* string, const GLint* length);
void emscripten_glCompileShader(GLuint shader);
void emscripten_glGetShaderiv(GLuint shader, GLenum pname, GLint* params);
void emscripten_glGetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, char* infoLog);
GLuint emscripten_glCreateProgram(void);
void emscripten_glAttachShader(GLuint program, GLuint shader);
void emscripten_glBindAttribLocation(GLuint program, GLuint index, const char* name);
void emscripten_glLinkProgram(GLuint program);
void emscripten_glGetProgramiv(GLuint program, GLenum pname, GLint* params);
void emscripten_glGetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, char* infoLog);
void emscripten_glUseProgram(GLuint program);
GLint emscripten_glGetUniformLocation(GLuint program, const char* name);
void emscripten_glUniform1i(GLint location, GLint v0);
void emscripten_glUniform4i(GLint location, GLint v0, GLint v1, GLint v2, GLint v3);
void emscripten_glUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3);
void emscripten_glGenBuffers(GLsizei n, GLuint* buffers);
void emscripten_glBindBuffer(GLenum target, GLuint buffer);
void emscripten_glBufferData(GLenum target, long size, const void* data, GLenum usage);
void emscripten_glGenVertexArrays(GLsizei n, GLuint* arrays);
void emscripten_glBindVertexArray(GLuint array);
void emscripten_glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                      const void* pointer);
void emscripten_glEnableVertexAttribArray(GLuint index);
void emscripten_glDrawArrays(GLenum mode, GLint first, GLsizei count);
}

namespace platform::web {
namespace {

// WebGL 2 enumerants that OpenGL 1.x has no name for.
constexpr GLenum WEBGL_TEXTURE0 = 0x84C0;
constexpr GLenum WEBGL_ARRAY_BUFFER = 0x8892;
constexpr GLenum WEBGL_STREAM_DRAW = 0x88E0;
constexpr GLenum WEBGL_FRAGMENT_SHADER = 0x8B30;
constexpr GLenum WEBGL_VERTEX_SHADER = 0x8B31;
constexpr GLenum WEBGL_COMPILE_STATUS = 0x8B81;
constexpr GLenum WEBGL_LINK_STATUS = 0x8B82;
// Caps the levels WebGL samples: defineLevel and glTexParameteri set it to the last level only
// while the min filter uses mipmaps, and to 0 otherwise.
constexpr GLenum WEBGL_TEXTURE_MAX_LEVEL = 0x813D;

// Texture units the program has (GL_ARB_multitexture's two); WebGL unit 2
// holds the binding used while uploading, so draws' bindings stay put.
constexpr int UNITS = 2;
// Unit 2 lies outside the program's two sampler units, so a binding made there for an upload is
// never sampled.
constexpr int UPLOAD_UNIT = 2;

// Clip positions arrive already computed on the CPU, so this stage only passes values on; vW
// carries w so the fragment stage can divide the line attributes by it. Locations 0 to 3 match the
// attribute pointers initGlSubset sets at offsets of 16 bytes in a 64-byte vertex.
const char* const VERTEX_SHADER = R"(#version 300 es
layout(location = 0) in vec4 clipPosition;
layout(location = 1) in vec4 color;
layout(location = 2) in vec4 texCoords;  // unit 0 (s, t), unit 1 (s, t)
layout(location = 3) in vec4 line;       // smooth lines: across, along, half width, length (pixels) times w
out vec4 vColor;
out vec4 vTexCoords;
out vec4 vLine;
out float vW;
void main() {
  gl_Position = clipPosition;
  vColor = color;
  vTexCoords = texCoords;
  vLine = line;
  vW = clipPosition.w;
}
)";

// Texture environments per unit: 0 GL_REPLACE, 1 GL_MODULATE, 2 GL_ADD,
// 3 GL_DECAL, with OpenGL's formulas for RGB and RGBA base formats.
// GL_CLAMP with linear filtering: the coordinate is clamped to [0, 1] and the
// filter reaches half a texel past the edge into the border colour (black,
// alpha 0); sampling clamped to the edge and weighting by the share of the
// filter footprint inside the texture gives the same.
// Each combination of unit settings (and of line quads or none) gets a program of its
// own, with those settings as constants (see fragmentSource): SwiftShader then
// runs only the code the batch needs, per pixel.
const char* const FRAGMENT_SHADER = R"(
in vec4 vColor;
in vec4 vTexCoords;
in vec4 vLine;
in float vW;
uniform sampler2D texture0;
uniform sampler2D texture1;
// unit0, unit1: enabled, environment, has alpha, GL_CLAMP bits (1 s, 2 t)
uniform vec4 size0;   // level-0 width, height, mipmapped (0/1), last level
uniform vec4 size1;
out vec4 fragColor;

float insideShare(float coordinate, float levelSize) {
  float u = coordinate * levelSize - 0.5;
  return 1.0 - clamp(max(-u, u - (levelSize - 1.0)), 0.0, 1.0);
}

vec4 sampleUnit(sampler2D tex, vec2 st, ivec4 unit, vec4 size) {
  if (unit.w == 0) return texture(tex, st);
  vec2 clamped = st;
  if ((unit.w & 1) != 0) clamped.x = clamp(st.x, 0.0, 1.0);
  if ((unit.w & 2) != 0) clamped.y = clamp(st.y, 0.0, 1.0);
  vec4 texel = texture(tex, clamped);
  vec2 levelSize = size.xy;
  if (size.z > 0.5) {
    // The level GL_*_MIPMAP_NEAREST picks: the nearest to lambda.
    vec2 dx = dFdx(st * size.xy);
    vec2 dy = dFdy(st * size.xy);
    float lambda = log2(max(length(dx), length(dy)));
    float level = lambda > 0.5 ? clamp(ceil(lambda + 0.5) - 1.0, 0.0, size.w) : 0.0;
    levelSize = max(floor(size.xy / exp2(level)), vec2(1.0));
  }
  float share = 1.0;
  if ((unit.w & 1) != 0) share *= insideShare(clamped.x, levelSize.x);
  if ((unit.w & 2) != 0) share *= insideShare(clamped.y, levelSize.y);
  return texel * share;
}

vec4 environment(vec4 previous, vec4 texel, ivec4 unit) {
  bool alpha = unit.z != 0;
  vec4 result;
  if (unit.y == 0) {
    result = vec4(texel.rgb, alpha ? texel.a : previous.a);
  } else if (unit.y == 1) {
    result = vec4(previous.rgb * texel.rgb, alpha ? previous.a * texel.a : previous.a);
  } else if (unit.y == 2) {
    result = vec4(previous.rgb + texel.rgb, alpha ? previous.a * texel.a : previous.a);
  } else {
    result = vec4(alpha ? mix(previous.rgb, texel.rgb, texel.a) : texel.rgb, previous.a);
  }
  return clamp(result, 0.0, 1.0);
}

void main() {
  vec4 color = vColor;
  if (unit0.x != 0) color = environment(color, sampleUnit(texture0, vTexCoords.xy, unit0, size0), unit0);
  if (unit1.x != 0) color = environment(color, sampleUnit(texture1, vTexCoords.zw, unit1, size1), unit1);
  if (LINES && vLine.z > 0.0) {
    // Smooth line: coverage of the pixel, from screen-linear distances.
    vec4 l = vLine / vW;
    float coverage = clamp(l.z + 0.5 - abs(l.x), 0.0, 1.0) * clamp(l.y + 0.5, 0.0, 1.0) *
                     clamp(l.w - l.y + 0.5, 0.0, 1.0);
    color.a *= coverage;
  }
  fragColor = color;
}
)";

// One texture name's record: its WebGL object plus what completeness and the shader's unit
// constants are computed from.
struct TextureObject {
  GLuint webglName = 0;
  int width = 0;  // level 0
  int height = 0;
  bool hasAlpha = false;
  unsigned definedLevels = 0;  // bit n: level n has an image
  // With this default, usesMipmaps is true, so a texture that only has level 0 and is larger than
  // 1 x 1 stays incomplete, and is drawn as if its unit were off, until its min filter becomes
  // GL_NEAREST or GL_LINEAR or every level is defined.
  GLenum minFilter = GL_NEAREST_MIPMAP_LINEAR;
  GLenum magFilter = GL_LINEAR;
  GLenum wrapS = GL_REPEAT;
  GLenum wrapT = GL_REPEAT;

  // Every min filter other than the two plain ones counts as mipmapped.
  bool usesMipmaps() const { return minFilter != GL_NEAREST && minFilter != GL_LINEAR; }
  // Counts halvings until both sides reach zero, e.g. 8 x 2 gives levels 8x2, 4x1, 2x1 and 1x1, so
  // the last level is 3.
  int lastLevel() const {
    int last = 0;
    while ((width >> (last + 1)) > 0 || (height >> (last + 1)) > 0) ++last;
    return last;
  }
  // Complete in the GL's sense: the images the filter needs are all there.
  bool complete() const {
    if (!(definedLevels & 1u) || width <= 0 || height <= 0) return false;
    if (!usesMipmaps()) return true;
    // Example: last level 3 gives needed = 15, levels 0 to 3; a 1 x 1 texture needs only bit 0.
    const unsigned needed = (2u << lastLevel()) - 1u;
    return (definedLevels & needed) == needed;
  }
};

// Per-unit fixed-function switches; glEnable, glTexEnvi and glTexGeni act on the active unit's
// entry.
struct TextureUnit {
  bool enabled = false;  // GL_TEXTURE_2D
  bool generateS = false;
  bool generateT = false;
  GLenum generateModeS = GL_EYE_LINEAR;
  GLenum generateModeT = GL_EYE_LINEAR;
  GLenum environment = GL_MODULATE;
  GLuint bound = 0;
  // currentVertex copies these into each new vertex, so they must be set before the glVertex call
  // they belong to.
  float s = 0, t = 0;  // current texture coordinate
};

// A client array keeps only the caller's pointer; the memory is read when glDrawArrays or
// glDrawElements runs, not when the pointer is given.
struct ClientArray {
  bool enabled = false;
  int size = 4;
  GLenum type = GL_FLOAT;
  int stride = 0;
  const void* pointer = nullptr;

  const float* element(int index, int defaultStride) const {
    // A zero stride means tightly packed, and the caller passes that default in bytes: a size-3
    // float array gives 12, so index 5 starts 60 bytes past pointer.
    const int step = stride != 0 ? stride : defaultStride;
    return reinterpret_cast<const float*>(static_cast<const std::uint8_t*>(pointer) + static_cast<std::size_t>(index) * step);
  }
};

// Everything a batch's draw depends on besides its vertices.
struct DrawState {
  bool blend = false;
  GLenum blendSource = GL_ONE;
  GLenum blendDestination = GL_ZERO;
  bool depthTest = false;
  GLenum depthFunction = GL_LESS;
  bool depthMask = true;
  bool cullFace = false;
  GLenum cullMode = GL_BACK;
  GLenum frontFace = GL_CCW;
  bool scissorTest = false;
  std::array<int, 4> scissor{};
  std::array<int, 4> viewport{};
  // Being 0 for a disabled or incomplete unit makes such a unit compare equal to a switched-off
  // one, so it never splits a batch.
  std::array<GLuint, UNITS> texture{};  // 0: unit off (disabled or incomplete)
  // Also 0 for a unit that is off, so the environment of an unused unit never splits a batch.
  std::array<GLenum, UNITS> environment{};

  // beginBatchVertices flushes whenever the new primitive's state differs from the batch's in any
  // field.
  bool operator==(const DrawState&) const = default;
};

// One vertex as the program gave it.
struct InputVertex {
  std::array<float, 4> position;
  std::array<float, 4> color;
  std::array<float, 4> texCoords;  // unit 0 (s, t), unit 1 (s, t)
  std::array<float, 3> normal;
};

// After transformation and texture-coordinate generation.
struct ClipVertex {
  // After the modelview and projection matrices, before the perspective division, which WebGL
  // performs.
  std::array<float, 4> clip;
  std::array<float, 4> color;
  std::array<float, 4> texCoords;
};

// The order must match emit and the attribute offsets in initGlSubset: clip at 0, colour at 16,
// texture coordinates at 32, line at 48 bytes.
constexpr int FLOATS_PER_VERTEX = 16;  // clip 4, colour 4, texture coordinates 4, line 4
// Checked against the per-mode vertex estimates in beginBatchVertices, which may exceed what is
// actually emitted.
constexpr std::size_t BATCH_LIMIT = 1u << 16;  // vertices before a batch is drawn anyway

struct State {
  // Matrices (stack depths as Mesa's: 32 modelview, 32 projection).
  MatrixStack modelview{32};
  MatrixStack projection{32};
  // GL_TEXTURE matrix mode addresses the stack of the active unit.
  std::array<MatrixStack, UNITS> textureMatrix{MatrixStack{10}, MatrixStack{10}};  // one per unit
  GLenum matrixMode = GL_MODELVIEW;

  // Stored unclamped as given; submit clamps each vertex's copy to [0, 1].
  std::array<float, 4> color{1, 1, 1, 1};
  std::array<float, 3> normal{0, 0, 1};
  std::array<TextureUnit, UNITS> units{};
  int activeUnit = 0;
  int clientActiveUnit = 0;
  // std::map keeps element addresses stable while others are added or erased, so the pointers
  // boundTexture hands out stay valid across those calls.
  std::map<GLuint, TextureObject> textures;
  // Next candidate for glGenTextures; names already taken by glBindTexture are skipped.
  GLuint nextTextureName = 1;

  bool blend = false, depthTest = false, cullFace = false, scissorTest = false, lineSmooth = false;
  bool lighting = false, normalize = false;
  GLenum blendSource = GL_ONE, blendDestination = GL_ZERO;
  GLenum depthFunction = GL_LESS;
  bool depthMask = true;
  GLenum cullMode = GL_BACK, frontFace = GL_CCW;
  // Window rectangles as (x, y, width, height) in pixels; initGlSubset sets both to the drawable
  // size.
  std::array<int, 4> viewport{};
  std::array<int, 4> scissor{};
  std::array<float, 4> clearColor{0, 0, 0, 0};
  float clearDepth = 1;
  float lineWidth = 1;
  // The program's alignments, used only to read and write its own memory; WebGL's are set once in
  // initGlSubset.
  int packAlignment = 4, unpackAlignment = 4;
  GLenum readBuffer = GL_BACK;
  // Holds the first error since glGetError last read it.
  GLenum error = GL_NO_ERROR;

  ClientArray vertexArray;
  ClientArray normalArray;
  std::array<ClientArray, UNITS> texCoordArray;

  bool inBegin = false;
  GLenum beginMode = GL_POINTS;
  // Collects the vertices between glBegin and glEnd; glEnd hands them to submit in one go.
  std::vector<InputVertex> immediate;

  // Replaced in initGlSubset by WebGL's limits when it reports positive values.
  int maxTextureSize = 4096;
  std::array<int, 2> maxViewport{4096, 4096};
};

// WebGL objects and the batch waiting to be drawn.
// A program for one combination of unit settings; the last level sizes given
// to it, so that unchanged uniforms are not sent again.
struct Program {
  // Stays 0 when the build failed, which marks the failure so it is not retried.
  GLuint name = 0;
  GLint sizeLocation[UNITS] = {-1, -1};
  // Last size uniforms sent per unit; sizeSent stays false until the first send, so the first
  // batch using a unit always sends.
  std::array<std::array<float, 4>, UNITS> size{};
  std::array<bool, UNITS> sizeSent{};
};

struct Renderer {
  GLuint vertexShader = 0;
  std::map<std::uint32_t, Program> programs;  // by programKey
  // Compared in flush so glUseProgram is only called when the program changes.
  GLuint usedProgram = 0;
  GLuint vertexArray = 0;
  GLuint buffer = 0;
  // Interleaved floats, FLOATS_PER_VERTEX per vertex, already split into triangles; every vertex
  // in it shares batchState.
  std::vector<float> batch;
  DrawState batchState;
  bool batchHasLines = false;  // drawn by the program with the line coverage
  // False after initialisation, so the first applyRasterState sets every value rather than
  // trusting `applied`.
  bool stateApplied = false;  // `applied` holds what WebGL has
  DrawState applied;
  // Kept between calls so that transforming a primitive does not allocate each time.
  std::vector<ClipVertex> clipped;     // scratch for one primitive's vertices
  std::vector<InputVertex> gathered;   // scratch for glDrawElements / glDrawArrays
};

// One module-wide state: all entry points assume a single current context.
State state;
Renderer renderer;
// The reason for the last failed initialisation or shader build; glSubsetError hands it out.
std::string errorText;

void setError(GLenum error) {
  // A later error never replaces one not yet read by glGetError.
  if (state.error == GL_NO_ERROR) state.error = error;
}

// glMatrixMode stores only the three accepted modes, so the default branch is GL_MODELVIEW.
Matrix4& currentMatrix() {
  switch (state.matrixMode) {
    case GL_PROJECTION:
      return state.projection.top();
    case GL_TEXTURE:
      return state.textureMatrix[state.activeUnit].top();
    default:
      return state.modelview.top();
  }
}

MatrixStack& currentStack() {
  switch (state.matrixMode) {
    case GL_PROJECTION:
      return state.projection;
    case GL_TEXTURE:
      return state.textureMatrix[state.activeUnit];
    default:
      return state.modelview;
  }
}

// Null both for name 0 and for a bound name that has no record.
TextureObject* boundTexture(int unit) {
  const GLuint name = state.units[unit].bound;
  if (name == 0) return nullptr;
  auto found = state.textures.find(name);
  return found == state.textures.end() ? nullptr : &found->second;
}

// The codes are the branches of the shader's environment function; any mode not listed, GL_DECAL
// or otherwise, is drawn with code 3.
int environmentCode(GLenum mode) {
  switch (mode) {
    case GL_REPLACE:
      return 0;
    case GL_MODULATE:
      return 1;
    case GL_ADD:
      return 2;
    default:
      return 3;  // GL_DECAL
  }
}

// A snapshot of every value a draw depends on, taken when a primitive is submitted or a clear
// runs.
DrawState currentDrawState() {
  DrawState d;
  d.blend = state.blend;
  d.blendSource = state.blendSource;
  d.blendDestination = state.blendDestination;
  d.depthTest = state.depthTest;
  d.depthFunction = state.depthFunction;
  d.depthMask = state.depthMask;
  d.cullFace = state.cullFace;
  d.cullMode = state.cullMode;
  d.frontFace = state.frontFace;
  d.scissorTest = state.scissorTest;
  d.scissor = state.scissor;
  d.viewport = state.viewport;
  for (int unit = 0; unit < UNITS; ++unit) {
    const TextureObject* texture = boundTexture(unit);
    // A unit counts as on only when it is enabled, its bound name has a record and that texture is
    // complete; otherwise it draws untextured.
    const bool on = state.units[unit].enabled && texture != nullptr && texture->complete();
    d.texture[unit] = on ? state.units[unit].bound : 0;
    d.environment[unit] = on ? state.units[unit].environment : 0;
  }
  return d;
}

// Skips the WebGL call when the cached value already matches, unless force is set.
void setCapability(GLenum cap, bool on, bool& applied, bool force) {
  if (!force && applied == on) return;
  applied = on;
  on ? emscripten_glEnable(cap) : emscripten_glDisable(cap);
}

// Brings WebGL's fixed state to d (only what differs from the last time).
void applyRasterState(const DrawState& d) {
  // force is true only until the first call after initGlSubset, when the cache does not yet
  // reflect WebGL.
  const bool force = !renderer.stateApplied;
  DrawState& a = renderer.applied;
  setCapability(GL_BLEND, d.blend, a.blend, force);
  if (force || a.blendSource != d.blendSource || a.blendDestination != d.blendDestination) {
    emscripten_glBlendFunc(d.blendSource, d.blendDestination);
    a.blendSource = d.blendSource;
    a.blendDestination = d.blendDestination;
  }
  setCapability(GL_DEPTH_TEST, d.depthTest, a.depthTest, force);
  // Each assignment inside the call keeps the cache in step with what WebGL has just been given.
  if (force || a.depthFunction != d.depthFunction) emscripten_glDepthFunc(a.depthFunction = d.depthFunction);
  if (force || a.depthMask != d.depthMask) emscripten_glDepthMask((a.depthMask = d.depthMask) ? 1 : 0);
  setCapability(GL_CULL_FACE, d.cullFace, a.cullFace, force);
  if (force || a.cullMode != d.cullMode) emscripten_glCullFace(a.cullMode = d.cullMode);
  if (force || a.frontFace != d.frontFace) emscripten_glFrontFace(a.frontFace = d.frontFace);
  setCapability(GL_SCISSOR_TEST, d.scissorTest, a.scissorTest, force);
  if (force || a.scissor != d.scissor) {
    a.scissor = d.scissor;
    emscripten_glScissor(d.scissor[0], d.scissor[1], d.scissor[2], d.scissor[3]);
  }
  if (force || a.viewport != d.viewport) {
    a.viewport = d.viewport;
    emscripten_glViewport(d.viewport[0], d.viewport[1], d.viewport[2], d.viewport[3]);
  }
  renderer.stateApplied = true;
}

GLuint compileShader(GLenum type, const char* source);

// The fragment shader with a batch's unit settings and line flag as constants.
std::string fragmentSource(const std::array<std::array<int, 4>, UNITS>& units, bool lines) {
  // GLSL ES requires the version line first, so the per-batch constants go between it and the
  // shared body, which has none.
  std::string source = "#version 300 es\nprecision highp float;\n";
  for (int unit = 0; unit < UNITS; ++unit) {
    const auto& u = units[unit];
    source += "const ivec4 unit" + std::to_string(unit) + " = ivec4(" + std::to_string(u[0]) + ", " +
              std::to_string(u[1]) + ", " + std::to_string(u[2]) + ", " + std::to_string(u[3]) + ");\n";
  }
  // With LINES a constant false, the line coverage branch is compiled away from triangle-only
  // programs.
  source += lines ? "const bool LINES = true;\n" : "const bool LINES = false;\n";
  return source + FRAGMENT_SHADER;
}

// The program for those settings, made the first time they are drawn; null
// (with the reason in errorText) if it does not build.
Program* programFor(const std::array<std::array<int, 4>, UNITS>& units, bool lines) {
  std::uint32_t key = lines ? 1u : 0u;
  for (const auto& u : units) {
    for (int field : u) key = key * 4u + static_cast<std::uint32_t>(field);
  }
  auto found = renderer.programs.find(key);
  // A key whose build failed keeps its entry with name 0, so later batches get null at once
  // without recompiling.
  if (found != renderer.programs.end()) return found->second.name != 0 ? &found->second : nullptr;
  // operator[] inserts the entry before building, which is what records a failure.
  Program& program = renderer.programs[key];
  const GLuint fragmentShader = compileShader(WEBGL_FRAGMENT_SHADER, fragmentSource(units, lines).c_str());
  // A vertex shader of 0 means initGlSubset failed to compile it.
  if (renderer.vertexShader == 0 || fragmentShader == 0) return nullptr;
  const GLuint name = emscripten_glCreateProgram();
  emscripten_glAttachShader(name, renderer.vertexShader);
  emscripten_glAttachShader(name, fragmentShader);
  emscripten_glLinkProgram(name);
  GLint linked = 0;
  emscripten_glGetProgramiv(name, WEBGL_LINK_STATUS, &linked);
  if (!linked) {
    char log[1024] = {0};
    emscripten_glGetProgramInfoLog(name, sizeof log, nullptr, log);
    errorText = std::string("shader program: ") + log;
    return nullptr;
  }
  program.name = name;
  // The program must be in use to set its sampler uniforms; usedProgram is updated so flush does
  // not bind it again.
  emscripten_glUseProgram(name);
  renderer.usedProgram = name;
  // Sampler texture0 reads unit 0 and texture1 unit 1, the units flush binds the batch's textures
  // to.
  emscripten_glUniform1i(emscripten_glGetUniformLocation(name, "texture0"), 0);
  emscripten_glUniform1i(emscripten_glGetUniformLocation(name, "texture1"), 1);
  program.sizeLocation[0] = emscripten_glGetUniformLocation(name, "size0");
  program.sizeLocation[1] = emscripten_glGetUniformLocation(name, "size1");
  return &program;
}

// Draws the waiting batch.
void flush() {
  // Empty batches are a no-op, so state-changing calls can flush freely.
  if (renderer.batch.empty()) return;
  const DrawState& d = renderer.batchState;
  applyRasterState(d);
  const TextureObject* textures[UNITS] = {};
  std::array<std::array<int, 4>, UNITS> units{};
  for (int unit = 0; unit < UNITS; ++unit) {
    const GLuint name = d.texture[unit];
    const TextureObject* texture = nullptr;
    if (name != 0) {
      auto found = state.textures.find(name);
      if (found != state.textures.end()) texture = &found->second;
    }
    textures[unit] = texture;
    // Both units are rebound on every flush; a unit that is off gets 0, so no earlier binding
    // lingers there.
    emscripten_glActiveTexture(WEBGL_TEXTURE0 + unit);
    emscripten_glBindTexture(GL_TEXTURE_2D, texture ? texture->webglName : 0);
    if (!texture) continue;
    // Linear when magnification is linear or the min filter samples linearly within a level.
    const bool linear = texture->magFilter == GL_LINEAR || texture->minFilter == GL_LINEAR ||
                        texture->minFilter == GL_LINEAR_MIPMAP_NEAREST || texture->minFilter == GL_LINEAR_MIPMAP_LINEAR;
    // GL_CLAMP differs from WebGL's clamp-to-edge only when the filter reaches past the edge, so
    // with nearest filtering no bits are set and the shader takes its plain sampling path.
    int clampBits = 0;
    if (linear && texture->wrapS == GL_CLAMP) clampBits |= 1;
    if (linear && texture->wrapT == GL_CLAMP) clampBits |= 2;
    // Enabled flag, environment code, alpha flag and clamp bits become the program's constants and
    // its cache key.
    units[unit] = {1, environmentCode(d.environment[unit]), texture->hasAlpha ? 1 : 0, clampBits};
  }
  Program* program = programFor(units, renderer.batchHasLines);
  // Reset here whether or not the program built, so the next batch starts without the line flag.
  renderer.batchHasLines = false;
  if (program == nullptr) {
    // Without a program the batch is discarded undrawn; errorText holds the reason.
    renderer.batch.clear();
    return;
  }
  if (renderer.usedProgram != program->name) {
    emscripten_glUseProgram(program->name);
    renderer.usedProgram = program->name;
  }
  for (int unit = 0; unit < UNITS; ++unit) {
    const TextureObject* texture = textures[unit];
    if (!texture) continue;
    const std::array<float, 4> size{static_cast<float>(texture->width), static_cast<float>(texture->height),
                                    texture->usesMipmaps() ? 1.0f : 0.0f, static_cast<float>(texture->lastLevel())};
    // Unchanged sizes are not sent again, e.g. two batches with the same 256 x 256 mipmapped
    // texture send its size once.
    if (program->sizeSent[unit] && program->size[unit] == size) continue;
    emscripten_glUniform4f(program->sizeLocation[unit], size[0], size[1], size[2], size[3]);
    program->size[unit] = size;
    program->sizeSent[unit] = true;
  }
  // The whole batch is uploaded again on every flush, with stream usage since each upload is drawn
  // once.
  emscripten_glBufferData(WEBGL_ARRAY_BUFFER, static_cast<long>(renderer.batch.size() * sizeof(float)),
                          renderer.batch.data(), WEBGL_STREAM_DRAW);
  // Always triangles: lines have already been turned into quads.
  emscripten_glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(renderer.batch.size() / FLOATS_PER_VERTEX));
  renderer.batch.clear();
}

// Makes the batch take vertices drawn with the current state.
// Lines are never culled: their quads go into batches with culling off.
void beginBatchVertices(std::size_t vertices, bool lines = false) {
  DrawState d = currentDrawState();
  // Culling is off for lines so their quads are drawn whichever way their corners wind.
  if (lines) d.cullFace = false;
  // Example: a batch of 65,530 vertices with matching state still flushes before a request for 12
  // more, since 65,542 exceeds BATCH_LIMIT.
  if (!renderer.batch.empty() &&
      (!(d == renderer.batchState) || renderer.batch.size() / FLOATS_PER_VERTEX + vertices > BATCH_LIMIT)) {
    flush();
  }
  // Set even without a flush, when it equals the existing state.
  renderer.batchState = d;
  // Stays set until the next flush; triangles joining a line batch carry NO_LINE, so coverage
  // leaves them alone.
  if (lines) renderer.batchHasLines = true;
}

// The push order must match the attribute offsets: clip, colour, texture coordinates, line.
void emit(const std::array<float, 4>& clip, const std::array<float, 4>& color, const std::array<float, 4>& texCoords,
          const std::array<float, 4>& line) {
  auto& b = renderer.batch;
  b.insert(b.end(), clip.begin(), clip.end());
  b.insert(b.end(), color.begin(), color.end());
  b.insert(b.end(), texCoords.begin(), texCoords.end());
  b.insert(b.end(), line.begin(), line.end());
}

// A negative half width fails the shader's vLine.z > 0 test, so no line coverage is applied to
// these vertices.
constexpr std::array<float, 4> NO_LINE{0, 0, -1, 0};

void emitTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
  emit(a.clip, a.color, a.texCoords, NO_LINE);
  emit(b.clip, b.color, b.texCoords, NO_LINE);
  emit(c.clip, c.color, c.texCoords, NO_LINE);
}

// Linear interpolation in clip space, used for line ends moved to the near-plane crossing.
ClipVertex mix(const ClipVertex& a, const ClipVertex& b, float t) {
  ClipVertex v;
  for (int i = 0; i < 4; ++i) {
    v.clip[i] = a.clip[i] + (b.clip[i] - a.clip[i]) * t;
    v.color[i] = a.color[i] + (b.color[i] - a.color[i]) * t;
    v.texCoords[i] = a.texCoords[i] + (b.texCoords[i] - a.texCoords[i]) * t;
  }
  return v;
}

void emitLine(const ClipVertex& from, const ClipVertex& to) {
  float t0 = 0, t1 = 1;
  // clipLineToNearPlane narrows [t0, t1]; when it returns false the line is dropped entirely.
  if (!clipLineToNearPlane(from.clip, to.clip, t0, t1)) return;
  // An end is interpolated only where the parameter moved, otherwise the original vertex is used
  // unchanged.
  const ClipVertex ends[2] = {t0 > 0 ? mix(from, to, t0) : from, t1 < 1 ? mix(from, to, t1) : to};
  const auto& v = state.viewport;
  WindowPoint window[2];
  for (int e = 0; e < 2; ++e) {
    const float w = ends[e].clip[3];
    // Viewport transform: with viewport (0, 0, 640, 480), clip x 0 and w 1 land at window x 320.
    window[e].x = v[0] + (ends[e].clip[0] / w + 1.0f) * 0.5f * v[2];
    window[e].y = v[1] + (ends[e].clip[1] / w + 1.0f) * 0.5f * v[3];
  }
  const bool smooth = state.lineSmooth;
  const LineQuad quad = smooth ? smoothLineQuad(window[0], window[1], state.lineWidth)
                               : aliasedLineQuad(window[0], window[1], state.lineWidth);
  std::array<std::array<float, 4>, 4> clip;
  std::array<std::array<float, 4>, 4> line;
  for (int i = 0; i < 4; ++i) {
    // Each corner takes colour, depth and w from the line end it belongs to.
    const ClipVertex& end = ends[quad.endpoint[i]];
    const float w = end.clip[3];
    // Window back to clip coordinates at that end's w, so WebGL's division lands exactly on the
    // corner: with viewport (0, 0, 640, 480), x 480 and w 2 give ((480 / 640) * 2 - 1) * 2 = 1.
    clip[i] = {((quad.corners[i].x - v[0]) / v[2] * 2.0f - 1.0f) * w, ((quad.corners[i].y - v[1]) / v[3] * 2.0f - 1.0f) * w,
               end.clip[2], w};
    // Multiplied by w so that after perspective-correct interpolation the shader's division by vW
    // yields values linear in screen space.
    line[i] = smooth ? std::array<float, 4>{quad.across[i] * w, quad.along[i] * w, quad.halfWidth * w, quad.length * w}
                     : NO_LINE;
  }
  // Two triangles, corners 0-1-2 and 0-2-3, cover the quad.
  for (int i : {0, 1, 2, 0, 2, 3}) {
    const ClipVertex& end = ends[quad.endpoint[i]];
    emit(clip[i], end.color, end.texCoords, line[i]);
  }
}

// Transforms the vertices, generates texture coordinates, assembles the
// primitive and appends it to the batch.
void submit(GLenum mode, const std::vector<InputVertex>& vertices, bool fromArrays) {
  const std::size_t count = vertices.size();
  // No vertices: nothing is emitted and the batch is not touched.
  if (count == 0) return;
  const Matrix4& modelview = state.modelview.top();
  const Matrix4& projection = state.projection.top();
  bool sphere[UNITS][2];
  bool anySphere = false;
  for (int unit = 0; unit < UNITS; ++unit) {
    const TextureUnit& u = state.units[unit];
    sphere[unit][0] = u.generateS && u.generateModeS == GL_SPHERE_MAP;
    sphere[unit][1] = u.generateT && u.generateModeT == GL_SPHERE_MAP;
    anySphere = anySphere || sphere[unit][0] || sphere[unit][1];
  }
  // The normal matrix is computed only when some unit generates sphere-map coordinates; otherwise
  // normals are not used.
  const std::array<float, 9> normals = anySphere ? normalMatrix(modelview) : std::array<float, 9>{};
  bool textureTransform[UNITS];
  for (int unit = 0; unit < UNITS; ++unit) {
    // Units whose texture matrix is the identity skip the transform and the division by q.
    textureTransform[unit] = state.textureMatrix[unit].top().m != Matrix4::identity().m;
  }

  auto& out = renderer.clipped;
  out.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const InputVertex& in = vertices[i];
    const std::array<float, 4> eye = transform(modelview, in.position);
    ClipVertex& v = out[i];
    v.clip = transform(projection, eye);
    // Each vertex's colour is clamped to [0, 1] here, so out-of-range glColor values draw as the
    // nearest bound.
    for (int c = 0; c < 4; ++c) v.color[c] = std::clamp(in.color[c], 0.0f, 1.0f);
    v.texCoords = in.texCoords;
    if (anySphere) {
      // One sphere-map result per vertex is shared by all units and coordinates that ask for it.
      const std::array<float, 2> st = sphereMap(eye, transformNormal(normals, in.normal));
      for (int unit = 0; unit < UNITS; ++unit) {
        if (sphere[unit][0]) v.texCoords[unit * 2] = st[0];
        if (sphere[unit][1]) v.texCoords[unit * 2 + 1] = st[1];
      }
    }
    for (int unit = 0; unit < UNITS; ++unit) {
      if (!textureTransform[unit]) continue;
      // Texture coordinates, generated ones included, pass through the unit's texture matrix as
      // (s, t, 0, 1) and are divided by the resulting q.
      const std::array<float, 4> stq =
          transform(state.textureMatrix[unit].top(), {v.texCoords[unit * 2], v.texCoords[unit * 2 + 1], 0.0f, 1.0f});
      v.texCoords[unit * 2] = stq[0] / stq[3];
      v.texCoords[unit * 2 + 1] = stq[1] / stq[3];
    }
  }

  switch (mode) {
    case GL_TRIANGLES:
      beginBatchVertices(count);
      // Leftover vertices that do not make a full triangle are ignored.
      for (std::size_t i = 0; i + 2 < count; i += 3) emitTriangle(out[i], out[i + 1], out[i + 2]);
      break;
    case GL_TRIANGLE_STRIP:
      // 3 * count is an upper bound on the strip's (count - 2) * 3 vertices, used only for the
      // batch limit check.
      beginBatchVertices(3 * count);
      for (std::size_t i = 0; i + 2 < count; ++i) {
        // Odd triangles swap their first two vertices so all keep the strip's winding; i = 1 emits
        // 2-1-3.
        if (i % 2 == 0) emitTriangle(out[i], out[i + 1], out[i + 2]);
        else emitTriangle(out[i + 1], out[i], out[i + 2]);
      }
      break;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
      beginBatchVertices(3 * count);
      // Fan from vertex 0; GL_POLYGON is drawn the same way.
      for (std::size_t i = 1; i + 1 < count; ++i) emitTriangle(out[0], out[i], out[i + 1]);
      break;
    case GL_QUADS:
      // Split into triangles along the diagonal Mesa picks, which differs
      // between glBegin / glEnd (0-1-2, 0-2-3) and vertex arrays (0-1-3, 1-2-3);
      // colours and generated coordinates interpolate along that diagonal.
      beginBatchVertices(count / 4 * 6);
      for (std::size_t i = 0; i + 3 < count; i += 4) {
        if (fromArrays) {
          emitTriangle(out[i], out[i + 1], out[i + 3]);
          emitTriangle(out[i + 1], out[i + 2], out[i + 3]);
        } else {
          emitTriangle(out[i], out[i + 1], out[i + 2]);
          emitTriangle(out[i], out[i + 2], out[i + 3]);
        }
      }
      break;
    case GL_QUAD_STRIP:
      beginBatchVertices(3 * count);
      for (std::size_t i = 0; i + 3 < count; i += 2) {
        // For strip vertices 0 to 3 this gives 0-1-2 and 1-3-2, both wound like the first.
        emitTriangle(out[i], out[i + 1], out[i + 2]);
        emitTriangle(out[i + 1], out[i + 3], out[i + 2]);
      }
      break;
    case GL_LINES:
      // Each pair becomes one quad of 6 vertices, i.e. 3 per input vertex.
      beginBatchVertices(3 * count, true);
      for (std::size_t i = 0; i + 1 < count; i += 2) emitLine(out[i], out[i + 1]);
      break;
    case GL_LINE_STRIP:
      beginBatchVertices(6 * count, true);
      for (std::size_t i = 0; i + 1 < count; ++i) emitLine(out[i], out[i + 1]);
      break;
    case GL_LINE_LOOP:
      beginBatchVertices(6 * count, true);
      for (std::size_t i = 0; i + 1 < count; ++i) emitLine(out[i], out[i + 1]);
      // The closing segment back to the first vertex, only when there are at least two.
      if (count > 1) emitLine(out[count - 1], out[0]);
      break;
    default:
      // Points and unknown modes emit nothing and record no error.
      break;  // points: not part of the subset
  }
}

// Snapshot of the current colour, both units' texture coordinates and the normal, taken at the
// glVertex call.
InputVertex currentVertex(float x, float y, float z, float w) {
  InputVertex v;
  v.position = {x, y, z, w};
  v.color = state.color;
  v.texCoords = {state.units[0].s, state.units[0].t, state.units[1].s, state.units[1].t};
  v.normal = state.normal;
  return v;
}

// The vertex at index from the enabled client arrays (floats only).
InputVertex arrayVertex(int index) {
  // Starting from the current values means a disabled normal or texture array gives the current
  // normal or coordinate.
  InputVertex v = currentVertex(0, 0, 0, 1);
  const ClientArray& positions = state.vertexArray;
  // Default stride is size floats: 12 bytes for size 3.
  const float* p = positions.element(index, positions.size * 4);
  // Components past size keep the defaults (0, 0, 0, 1), so a size-3 array gets w = 1.
  for (int c = 0; c < positions.size && c < 4; ++c) v.position[c] = p[c];
  if (state.normalArray.enabled) {
    // Normals are always three floats, 12 bytes when packed.
    const float* n = state.normalArray.element(index, 12);
    v.normal = {n[0], n[1], n[2]};
  }
  for (int unit = 0; unit < UNITS; ++unit) {
    const ClientArray& tc = state.texCoordArray[unit];
    if (!tc.enabled) continue;
    const float* t = tc.element(index, tc.size * 4);
    v.texCoords[unit * 2] = t[0];
    // A size-1 array gives t = 0.
    v.texCoords[unit * 2 + 1] = tc.size > 1 ? t[1] : 0.0f;
  }
  return v;
}

// Every enabled array must have a pointer and float data; otherwise the draw calls return without
// drawing and without an error.
bool arraysDrawable() {
  if (!state.vertexArray.enabled || state.vertexArray.pointer == nullptr || state.vertexArray.type != GL_FLOAT) return false;
  if (state.normalArray.enabled && (state.normalArray.pointer == nullptr || state.normalArray.type != GL_FLOAT)) return false;
  for (const ClientArray& tc : state.texCoordArray) {
    if (tc.enabled && (tc.pointer == nullptr || tc.type != GL_FLOAT)) return false;
  }
  return true;
}

TextureUnit& activeUnit() { return state.units[state.activeUnit]; }

bool* capabilityFlag(GLenum cap) {
  switch (cap) {
    case GL_BLEND:
      return &state.blend;
    case GL_DEPTH_TEST:
      return &state.depthTest;
    case GL_CULL_FACE:
      return &state.cullFace;
    case GL_SCISSOR_TEST:
      return &state.scissorTest;
    case GL_LINE_SMOOTH:
      return &state.lineSmooth;
    case GL_LIGHTING:
      return &state.lighting;
    case GL_NORMALIZE:
      return &state.normalize;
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

ClientArray* clientArray(GLenum array) {
  switch (array) {
    case GL_VERTEX_ARRAY:
      return &state.vertexArray;
    case GL_NORMAL_ARRAY:
      return &state.normalArray;
    case GL_TEXTURE_COORD_ARRAY:
      // Texture coordinate arrays follow the client-active unit set by glClientActiveTexture, not
      // the active unit.
      return &state.texCoordArray[state.clientActiveUnit];
    default:
      return nullptr;
  }
}

// Binds a texture on the upload unit, leaving the draw units' bindings alone.
void bindForUpload(const TextureObject& texture) {
  emscripten_glActiveTexture(WEBGL_TEXTURE0 + UPLOAD_UNIT);
  emscripten_glBindTexture(GL_TEXTURE_2D, texture.webglName);
}

TextureObject* textureForChange(GLenum target) {
  // Only GL_TEXTURE_2D objects exist in this subset.
  if (target != GL_TEXTURE_2D) {
    setError(GL_INVALID_ENUM);
    return nullptr;
  }
  TextureObject* texture = boundTexture(state.activeUnit);
  // Changes to the default texture, or to a bound name without a record, are dropped silently.
  if (!texture) return nullptr;  // the default texture: nothing of it is drawn
  // Flushing first matters because the batch refers to the texture by name and samples whatever it
  // holds when drawn.
  flush();                       // the waiting batch was drawn with the old texture
  return texture;
}

// Base format of a texture's internal format: GL_RGB or GL_RGBA (luminance is
// kept as RGB, luminance-alpha as RGBA: the environments treat them alike), 0
// for formats outside the subset.
GLenum baseFormat(GLint internalFormat) {
  switch (internalFormat) {
    // 1 to 4 are the component counts accepted as internal formats: 1 and 3 give RGB, 2 and 4 give
    // RGBA.
    case 1:
    case 3:
    case GL_RGB:
    case GL_RGB8:
    case GL_LUMINANCE:
      return GL_RGB;
    case 2:
    case 4:
    case GL_RGBA:
    case GL_RGBA8:
    case GL_LUMINANCE_ALPHA:
      return GL_RGBA;
    default:
      return 0;
  }
}

void defineLevel(TextureObject& texture, int level, GLenum base, int width, int height) {
  // Redefining level 0 resets the record to level 0 alone, so earlier mip levels must be defined
  // again for completeness.
  if (level == 0) {
    texture.width = width;
    texture.height = height;
    texture.hasAlpha = base == GL_RGBA;
    texture.definedLevels = 1u;
  } else {
    texture.definedLevels |= 1u << level;
  }
  bindForUpload(texture);
  // Example: an 8 x 2 mipmapped texture gets a maximum level of 3; a non-mipmapped one gets 0 so
  // WebGL samples level 0 only.
  emscripten_glTexParameteri(GL_TEXTURE_2D, WEBGL_TEXTURE_MAX_LEVEL, texture.usesMipmaps() ? texture.lastLevel() : 0);
}

void uploadLevel(TextureObject& texture, int level, GLenum base, int width, int height, const std::uint8_t* packed) {
  bindForUpload(texture);
  // The data is already tightly packed in the base format, which matches WebGL's unpack alignment
  // of 1.
  emscripten_glTexImage2D(GL_TEXTURE_2D, level, base == GL_RGBA ? GL_RGBA8 : GL_RGB8, width, height, 0, base,
                          GL_UNSIGNED_BYTE, packed);
  defineLevel(texture, level, base, width, height);
}

// Every mode other than GL_REPEAT becomes clamp-to-edge in WebGL; GL_CLAMP's border effect is
// added by the shader via the clamp bits.
GLenum webglWrap(GLint mode) { return mode == GL_REPEAT ? GL_REPEAT : GL_CLAMP_TO_EDGE; }

void activeTexture(GLenum texture) {
  // Example: GL_TEXTURE0_ARB + 1 selects unit 1; + 2 or more records GL_INVALID_ENUM.
  const int unit = static_cast<int>(texture) - static_cast<int>(GL_TEXTURE0_ARB);
  if (unit < 0 || unit >= UNITS) {
    setError(GL_INVALID_ENUM);
    return;
  }
  state.activeUnit = unit;
}

void clientActiveTexture(GLenum texture) {
  const int unit = static_cast<int>(texture) - static_cast<int>(GL_TEXTURE0_ARB);
  if (unit < 0 || unit >= UNITS) {
    setError(GL_INVALID_ENUM);
    return;
  }
  state.clientActiveUnit = unit;
}

void multiTexCoord2f(GLenum target, GLfloat s, GLfloat t) {
  const int unit = static_cast<int>(target) - static_cast<int>(GL_TEXTURE0_ARB);
  // Units outside the two are ignored without recording an error.
  if (unit < 0 || unit >= UNITS) return;
  state.units[unit].s = s;
  state.units[unit].t = t;
}

GLuint compileShader(GLenum type, const char* source) {
  const GLuint shader = emscripten_glCreateShader(type);
  emscripten_glShaderSource(shader, 1, &source, nullptr);
  emscripten_glCompileShader(shader);
  GLint ok = 0;
  emscripten_glGetShaderiv(shader, WEBGL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {0};
    emscripten_glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    // Returns 0 on failure with the driver's log in errorText; callers treat 0 as the failure
    // signal.
    errorText = std::string(type == WEBGL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    return 0;
  }
  return shader;
}

}  // namespace

bool initGlSubset(int drawableWidth, int drawableHeight) {
  // Both records are reset, so a second call starts from the GL's initial state.
  state = State{};
  renderer = Renderer{};
  // The pictures match the native build's only on a drawing buffer like its:
  // a depth buffer, one sample per pixel, and no alpha for the page to
  // composite with (the show clears with alpha 0).
  EmscriptenWebGLContextAttributes attributes;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
  // A current WebGL context must exist before this is called.
  if (context == 0 || emscripten_webgl_get_context_attributes(context, &attributes) != EMSCRIPTEN_RESULT_SUCCESS) {
    errorText = "no current WebGL context";
    return false;
  }
  if (attributes.majorVersion < 2 || !attributes.depth || attributes.antialias || attributes.alpha) {
    errorText = "the WebGL context must be WebGL 2 with depth on and antialias and alpha off";
    return false;
  }
  // A vertex shader failure ends initialisation; errorText has the log.
  renderer.vertexShader = compileShader(WEBGL_VERTEX_SHADER, VERTEX_SHADER);
  if (renderer.vertexShader == 0) return false;
  // The untextured program is made now, so that a shader fault shows at start.
  if (programFor({}, false) == nullptr) return false;

  emscripten_glGenVertexArrays(1, &renderer.vertexArray);
  emscripten_glBindVertexArray(renderer.vertexArray);
  emscripten_glGenBuffers(1, &renderer.buffer);
  emscripten_glBindBuffer(WEBGL_ARRAY_BUFFER, renderer.buffer);
  const GLsizei stride = FLOATS_PER_VERTEX * sizeof(float);
  // Four attributes of four floats each, at byte offsets 0, 16, 32 and 48 within a 64-byte vertex.
  for (GLuint attribute = 0; attribute < 4; ++attribute) {
    emscripten_glEnableVertexAttribArray(attribute);
    emscripten_glVertexAttribPointer(attribute, 4, GL_FLOAT, 0, stride,
                                     reinterpret_cast<const void*>(static_cast<std::uintptr_t>(attribute * 16)));
  }
  // Reserves a quarter of the largest batch up front; larger batches grow the vector.
  renderer.batch.reserve(BATCH_LIMIT * FLOATS_PER_VERTEX / 4);

  // Uploads are tightly packed here, whatever the program's alignment.
  emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Reads fetch RGBA rows of width * 4 bytes, always a multiple of 4, so no padding is needed.
  emscripten_glPixelStorei(GL_PACK_ALIGNMENT, 4);
  GLint largest = 0;
  emscripten_glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  // Non-positive answers keep the 4096 defaults.
  if (largest > 0) state.maxTextureSize = largest;
  GLint dims[2] = {0, 0};
  emscripten_glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
  if (dims[0] > 0 && dims[1] > 0) state.maxViewport = {dims[0], dims[1]};

  // Viewport and scissor start at the drawable's full size.
  state.viewport = {0, 0, drawableWidth, drawableHeight};
  state.scissor = {0, 0, drawableWidth, drawableHeight};
  // Forces the call below to send every value, since WebGL's state is not yet known.
  renderer.stateApplied = false;
  applyRasterState(currentDrawState());
  // Matches State's default clear colour and depth.
  emscripten_glClearColor(0, 0, 0, 0);
  emscripten_glClearDepthf(1);
  return true;
}

const char* glSubsetError() { return errorText.c_str(); }

// The multitexture calls are handed out only through this lookup; ARB and core names map to the
// same functions, and any other name gives null.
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

using namespace platform::web;

extern "C" {

// ---- State switches and queries

void glEnable(GLenum cap) {
  if (bool* flag = capabilityFlag(cap)) *flag = true;
  else setError(GL_INVALID_ENUM);
}

void glDisable(GLenum cap) {
  if (bool* flag = capabilityFlag(cap)) *flag = false;
  else setError(GL_INVALID_ENUM);
}

// Accepts client-array names too; an unknown name gives GL_FALSE with no error.
GLboolean glIsEnabled(GLenum cap) {
  if (bool* flag = capabilityFlag(cap)) return *flag ? GL_TRUE : GL_FALSE;
  if (ClientArray* array = clientArray(cap)) return array->enabled ? GL_TRUE : GL_FALSE;
  return GL_FALSE;
}

void glEnableClientState(GLenum array) {
  if (ClientArray* a = clientArray(array)) a->enabled = true;
  else setError(GL_INVALID_ENUM);
}

void glDisableClientState(GLenum array) {
  if (ClientArray* a = clientArray(array)) a->enabled = false;
  else setError(GL_INVALID_ENUM);
}

// Returns the first error since the last call and clears it.
GLenum glGetError(void) {
  const GLenum error = state.error;
  state.error = GL_NO_ERROR;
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
  return reinterpret_cast<const GLubyte*>(text);
}

void glGetIntegerv(GLenum pname, GLint* params) {
  switch (pname) {
    case GL_VIEWPORT:
      std::copy(state.viewport.begin(), state.viewport.end(), params);
      break;
    case GL_SCISSOR_BOX:
      std::copy(state.scissor.begin(), state.scissor.end(), params);
      break;
    case GL_MAX_TEXTURE_SIZE:
      params[0] = state.maxTextureSize;
      break;
    case GL_MAX_VIEWPORT_DIMS:
      params[0] = state.maxViewport[0];
      params[1] = state.maxViewport[1];
      break;
    case GL_MATRIX_MODE:
      params[0] = static_cast<GLint>(state.matrixMode);
      break;
    case GL_TEXTURE_BINDING_2D:
      params[0] = static_cast<GLint>(activeUnit().bound);
      break;
    case GL_ACTIVE_TEXTURE_ARB:
      params[0] = static_cast<GLint>(GL_TEXTURE0_ARB + state.activeUnit);
      break;
    case GL_MAX_TEXTURE_UNITS_ARB:
      params[0] = UNITS;
      break;
    case GL_PACK_ALIGNMENT:
      params[0] = state.packAlignment;
      break;
    case GL_UNPACK_ALIGNMENT:
      params[0] = state.unpackAlignment;
      break;
    case GL_DOUBLEBUFFER:
      params[0] = 1;
      break;
    case GL_READ_BUFFER:
      params[0] = static_cast<GLint>(state.readBuffer);
      break;
    default:
      setError(GL_INVALID_ENUM);
      break;
  }
}

// Other names are answered by the integer query and converted to float.
void glGetFloatv(GLenum pname, GLfloat* params) {
  switch (pname) {
    case GL_MODELVIEW_MATRIX:
      std::copy(state.modelview.top().m.begin(), state.modelview.top().m.end(), params);
      break;
    case GL_PROJECTION_MATRIX:
      std::copy(state.projection.top().m.begin(), state.projection.top().m.end(), params);
      break;
    case GL_CURRENT_COLOR:
      std::copy(state.color.begin(), state.color.end(), params);
      break;
    case GL_LINE_WIDTH:
      params[0] = state.lineWidth;
      break;
    default: {
      GLint values[4] = {0, 0, 0, 0};
      glGetIntegerv(pname, values);
      for (int i = 0; i < 4; ++i) params[i] = static_cast<GLfloat>(values[i]);
      break;
    }
  }
}

void glHint(GLenum, GLenum) {}

void glFinish(void) {
  flush();
  emscripten_glFinish();
}

void glFlush(void) {
  flush();
  emscripten_glFlush();
}

// ---- Matrices, viewport, scissor

void glMatrixMode(GLenum mode) {
  // Any other mode records GL_INVALID_ENUM and leaves the current one.
  if (mode == GL_MODELVIEW || mode == GL_PROJECTION || mode == GL_TEXTURE) state.matrixMode = mode;
  else setError(GL_INVALID_ENUM);
}

void glLoadIdentity(void) { currentMatrix() = Matrix4::identity(); }

void glPushMatrix(void) {
  if (!currentStack().push()) setError(GL_INVALID_OPERATION);
}

void glPopMatrix(void) {
  if (!currentStack().pop()) setError(GL_INVALID_OPERATION);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) { currentMatrix() = translated(currentMatrix(), x, y, z); }

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
  currentMatrix() = rotated(currentMatrix(), angle, x, y, z);
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) { currentMatrix() = scaled(currentMatrix(), x, y, z); }

// The 16 floats are taken in column-major order, element [column * 4 + row].
void glLoadMatrixf(const GLfloat* m) { std::copy(m, m + 16, currentMatrix().m.begin()); }

void glMultMatrixf(const GLfloat* m) {
  Matrix4 other;
  std::copy(m, m + 16, other.m.begin());
  currentMatrix() = multiply(currentMatrix(), other);
}

void glMultMatrixd(const GLdouble* m) {
  Matrix4 other;
  for (int i = 0; i < 16; ++i) other.m[i] = static_cast<float>(m[i]);
  currentMatrix() = multiply(currentMatrix(), other);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  if (width < 0 || height < 0) {
    setError(GL_INVALID_VALUE);
    return;
  }
  // Width and height are cut to the largest viewport; nothing flushes, since the batch compares
  // viewports when the next primitive arrives.
  state.viewport = {x, y, std::min<int>(width, state.maxViewport[0]), std::min<int>(height, state.maxViewport[1])};
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
  if (width < 0 || height < 0) {
    setError(GL_INVALID_VALUE);
    return;
  }
  state.scissor = {x, y, width, height};
}

// ---- Immediate mode

void glBegin(GLenum mode) {
  // The mode is stored unchecked; calling glBegin again before glEnd discards the vertices
  // collected so far.
  state.inBegin = true;
  state.beginMode = mode;
  state.immediate.clear();
}

void glEnd(void) {
  if (!state.inBegin) {
    setError(GL_INVALID_OPERATION);
    return;
  }
  state.inBegin = false;
  // fromArrays false selects the 0-1-2, 0-2-3 quad split.
  submit(state.beginMode, state.immediate, false);
  state.immediate.clear();
}

void glVertex2f(GLfloat x, GLfloat y) {
  // Vertices outside glBegin / glEnd are ignored.
  if (state.inBegin) state.immediate.push_back(currentVertex(x, y, 0, 1));
}

// Two-component vertices get z = 0 and w = 1.
void glVertex2fv(const GLfloat* v) { glVertex2f(v[0], v[1]); }

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  if (state.inBegin) state.immediate.push_back(currentVertex(x, y, z, 1));
}

void glVertex3fv(const GLfloat* v) { glVertex3f(v[0], v[1], v[2]); }

void glColor3f(GLfloat red, GLfloat green, GLfloat blue) { state.color = {red, green, blue, 1.0f}; }

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) { state.color = {red, green, blue, alpha}; }

void glColor4fv(const GLfloat* v) { state.color = {v[0], v[1], v[2], v[3]}; }

void glColor4ub(GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha) {
  // Each byte maps to [0, 1] by division by 255, e.g. 128 gives about 0.502.
  state.color = {red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f};
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { state.normal = {x, y, z}; }

void glTexCoord2f(GLfloat s, GLfloat t) {
  // Sets unit 0 only; unit 1 is reached through glMultiTexCoord2f.
  state.units[0].s = s;
  state.units[0].t = t;
}

void glLineWidth(GLfloat width) {
  // Zero and negative widths record GL_INVALID_VALUE and keep the previous width.
  if (width <= 0) {
    setError(GL_INVALID_VALUE);
    return;
  }
  state.lineWidth = width;
}

// ---- Client arrays

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
  // Only the pointer is kept: the caller's memory must stay valid until the draw that reads it.
  state.vertexArray.size = size;
  state.vertexArray.type = type;
  state.vertexArray.stride = stride;
  state.vertexArray.pointer = pointer;
}

void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer) {
  // Normals always have three components.
  state.normalArray.size = 3;
  state.normalArray.type = type;
  state.normalArray.stride = stride;
  state.normalArray.pointer = pointer;
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
  // Stored for the client-active unit, the one glClientActiveTexture chose.
  ClientArray& a = state.texCoordArray[state.clientActiveUnit];
  a.size = size;
  a.type = type;
  a.stride = stride;
  a.pointer = pointer;
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
  if (count < 0) {
    setError(GL_INVALID_VALUE);
    return;
  }
  // Arrays that cannot be drawn, or null indices, end the call without drawing or recording an
  // error.
  if (!arraysDrawable() || indices == nullptr) return;
  auto& gathered = renderer.gathered;
  // The scratch vector is reused between draws, so no allocation happens once it is large enough.
  gathered.resize(static_cast<std::size_t>(count));
  for (GLsizei i = 0; i < count; ++i) {
    std::uint32_t index;
    switch (type) {
      case GL_UNSIGNED_INT:
        index = static_cast<const std::uint32_t*>(indices)[i];
        break;
      case GL_UNSIGNED_SHORT:
        index = static_cast<const std::uint16_t*>(indices)[i];
        break;
      case GL_UNSIGNED_BYTE:
        index = static_cast<const std::uint8_t*>(indices)[i];
        break;
      default:
        // An unknown index type records GL_INVALID_ENUM and nothing is submitted, including
        // vertices already gathered.
        setError(GL_INVALID_ENUM);
        return;
    }
    gathered[static_cast<std::size_t>(i)] = arrayVertex(static_cast<int>(index));
  }
  submit(mode, gathered, true);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  if (count < 0) {
    setError(GL_INVALID_VALUE);
    return;
  }
  if (!arraysDrawable()) return;
  auto& gathered = renderer.gathered;
  gathered.resize(static_cast<std::size_t>(count));
  // Vertices first to first + count - 1 are read in order.
  for (GLsizei i = 0; i < count; ++i) gathered[static_cast<std::size_t>(i)] = arrayVertex(first + i);
  submit(mode, gathered, true);
}

// ---- Fragment operations and clears

void glBlendFunc(GLenum sfactor, GLenum dfactor) {
  // Stored unchecked; WebGL receives them when a batch is drawn or a clear applies the state.
  state.blendSource = sfactor;
  state.blendDestination = dfactor;
}

void glDepthFunc(GLenum func) { state.depthFunction = func; }

void glDepthMask(GLboolean flag) { state.depthMask = flag != GL_FALSE; }

void glCullFace(GLenum mode) { state.cullMode = mode; }

void glFrontFace(GLenum mode) { state.frontFace = mode; }

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
  state.clearColor = {std::clamp(red, 0.0f, 1.0f), std::clamp(green, 0.0f, 1.0f), std::clamp(blue, 0.0f, 1.0f),
                      std::clamp(alpha, 0.0f, 1.0f)};
}

void glClearDepth(GLclampd depth) { state.clearDepth = static_cast<float>(std::clamp(depth, 0.0, 1.0)); }

void glClear(GLbitfield mask) {
  // Pending primitives must be drawn before the clear, or they would land on top of it.
  flush();
  // The clear honours the scissor box and the depth mask, as the GL's does.
  applyRasterState(currentDrawState());
  emscripten_glClearColor(state.clearColor[0], state.clearColor[1], state.clearColor[2], state.clearColor[3]);
  emscripten_glClearDepthf(state.clearDepth);
  // Only colour and depth are cleared; other bits in mask are dropped.
  emscripten_glClear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
}

// ---- Textures

void glGenTextures(GLsizei n, GLuint* textures) {
  for (GLsizei i = 0; i < n; ++i) {
    // Names in creation order 1, 2, 3, ..., as the show's native GL hands them out.
    while (state.textures.count(state.nextTextureName) != 0) ++state.nextTextureName;
    const GLuint name = state.nextTextureName++;
    TextureObject texture;
    emscripten_glGenTextures(1, &texture.webglName);
    // Binding on the upload unit sets the parameters without disturbing the draw units.
    bindForUpload(texture);
    // WebGL's defaults are the GL's except the wrap modes' meaning, set below with ours.
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    state.textures.emplace(name, texture);
    textures[i] = name;
  }
}

void glDeleteTextures(GLsizei n, const GLuint* textures) {
  // The batch may still refer to these names, so it is drawn before they go away.
  flush();
  for (GLsizei i = 0; i < n; ++i) {
    auto found = state.textures.find(textures[i]);
    if (found == state.textures.end()) continue;
    emscripten_glDeleteTextures(1, &found->second.webglName);
    for (TextureUnit& unit : state.units) {
      // Units bound to a deleted name fall back to 0, as the GL does.
      if (unit.bound == textures[i]) unit.bound = 0;
    }
    state.textures.erase(found);
  }
}

void glBindTexture(GLenum target, GLuint texture) {
  if (target != GL_TEXTURE_2D) {
    setError(GL_INVALID_ENUM);
    return;
  }
  // Names that were never generated are accepted and get their WebGL object now.
  if (texture != 0 && state.textures.count(texture) == 0) {
    // A name never generated becomes a texture object on its first bind.
    TextureObject object;
    emscripten_glGenTextures(1, &object.webglName);
    state.textures.emplace(texture, object);
  }
  // No flush here: the next primitive's draw state carries the new name and splits the batch if it
  // differs.
  activeUnit().bound = texture;
}

void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const GLvoid* pixels) {
  const GLenum base = baseFormat(internalformat);
  // Only unsigned bytes in a format pixel_formats knows, into an internal format with a base
  // format, are accepted.
  if (base == 0 || bytesPerPixel(format) == 0 || type != GL_UNSIGNED_BYTE) {
    setError(GL_INVALID_ENUM);
    return;
  }
  // Levels stay at most 15 so the level's bit fits definedLevels.
  if (level < 0 || level > 15 || width < 0 || height < 0 || border != 0 || width > state.maxTextureSize ||
      height > state.maxTextureSize) {
    setError(GL_INVALID_VALUE);
    return;
  }
  TextureObject* texture = textureForChange(target);
  if (!texture) return;
  if (pixels == nullptr) {
    // Without pixels the level is filled with zeros, sized from the packed row stride at alignment
    // 1.
    const std::vector<std::uint8_t> zeros(rowStride(width, base, 1) * static_cast<std::size_t>(height), 0);
    uploadLevel(*texture, level, base, width, height, zeros.data());
    return;
  }
  const auto packed =
      packedPixels(static_cast<const std::uint8_t*>(pixels), format, state.unpackAlignment, base, width, height);
  uploadLevel(*texture, level, base, width, height, packed.data());
}

void glTexParameteri(GLenum target, GLenum pname, GLint param) {
  TextureObject* texture = textureForChange(target);
  if (!texture) return;
  // Bound on the upload unit, so the following WebGL calls change this texture's parameters and no
  // draw unit's binding.
  bindForUpload(*texture);
  switch (pname) {
    case GL_TEXTURE_MIN_FILTER:
      texture->minFilter = static_cast<GLenum>(param);
      emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, param);
      // A filter switch between mipmapped and plain also changes how many levels WebGL samples and
      // whether the texture is complete.
      emscripten_glTexParameteri(GL_TEXTURE_2D, WEBGL_TEXTURE_MAX_LEVEL,
                                 texture->usesMipmaps() ? texture->lastLevel() : 0);
      break;
    case GL_TEXTURE_MAG_FILTER:
      texture->magFilter = static_cast<GLenum>(param);
      emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, param);
      break;
    case GL_TEXTURE_WRAP_S:
      texture->wrapS = static_cast<GLenum>(param);
      // The GL mode is kept for the clamp bits in flush, while WebGL receives its nearest
      // equivalent.
      emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(webglWrap(param)));
      break;
    case GL_TEXTURE_WRAP_T:
      texture->wrapT = static_cast<GLenum>(param);
      emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(webglWrap(param)));
      break;
    default:
      setError(GL_INVALID_ENUM);
      break;
  }
}

void glTexEnvi(GLenum target, GLenum pname, GLint param) {
  if (target != GL_TEXTURE_ENV || pname != GL_TEXTURE_ENV_MODE) {
    setError(GL_INVALID_ENUM);
    return;
  }
  // Stored unchecked; environmentCode draws any mode it does not know as GL_DECAL.
  activeUnit().environment = static_cast<GLenum>(param);
}

void glTexGeni(GLenum coord, GLenum pname, GLint param) {
  if (pname != GL_TEXTURE_GEN_MODE) {
    setError(GL_INVALID_ENUM);
    return;
  }
  // The mode is stored as given; submit acts only on GL_SPHERE_MAP and leaves coordinates of other
  // modes as they are.
  if (coord == GL_S) activeUnit().generateModeS = static_cast<GLenum>(param);
  else if (coord == GL_T) activeUnit().generateModeT = static_cast<GLenum>(param);
  else setError(GL_INVALID_ENUM);
}

void glCopyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLsizei height,
                      GLint border) {
  const GLenum base = baseFormat(static_cast<GLint>(internalformat));
  if (base == 0) {
    setError(GL_INVALID_ENUM);
    return;
  }
  if (level < 0 || level > 15 || width < 0 || height < 0 || border != 0) {
    setError(GL_INVALID_VALUE);
    return;
  }
  TextureObject* texture = textureForChange(target);
  if (!texture) return;
  bindForUpload(*texture);
  // textureForChange has already flushed, so the copy includes every primitive issued before it.
  emscripten_glCopyTexImage2D(GL_TEXTURE_2D, level, base, x, y, width, height, 0);
  defineLevel(*texture, level, base, width, height);
}

void glPixelStorei(GLenum pname, GLint param) {
  // Only 1, 2, 4 and 8 are accepted, checked before the name.
  if (param != 1 && param != 2 && param != 4 && param != 8) {
    setError(GL_INVALID_VALUE);
    return;
  }
  if (pname == GL_PACK_ALIGNMENT) state.packAlignment = param;
  else if (pname == GL_UNPACK_ALIGNMENT) state.unpackAlignment = param;
  else setError(GL_INVALID_ENUM);
}

// One colour buffer, as WebGL has it: the back buffer is read and drawn.
void glReadBuffer(GLenum mode) { state.readBuffer = mode; }
// WebGL draws to a single colour buffer, so the request has no effect.
void glDrawBuffer(GLenum) {}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels) {
  if (type != GL_UNSIGNED_BYTE || bytesPerPixel(format) == 0) {
    setError(GL_INVALID_ENUM);
    return;
  }
  if (width < 0 || height < 0) {
    setError(GL_INVALID_VALUE);
    return;
  }
  // An empty rectangle returns before the flush and the read.
  if (width == 0 || height == 0) return;
  // Pending primitives must be drawn so the read sees them.
  flush();
  // WebGL reads RGBA rows; the program's format and row alignment are made here.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  // Read as RGBA, whose rows need no padding at WebGL's pack alignment of 4.
  emscripten_glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // Converts to the requested format and writes rows padded to the program's pack alignment.
  convertPixels(rgba.data(), GL_RGBA, 4, static_cast<std::uint8_t*>(pixels), format, state.packAlignment, width, height);
}

// ---- GLU

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
  Matrix4 m;
  if (!perspectiveMatrix(fovy, aspect, zNear, zFar, m)) return;
  currentMatrix() = multiply(currentMatrix(), m);
}

GLint gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                        const void* data) {
  // Sizes below 1 are rejected before anything else, with GLU's own error code.
  if (width < 1 || height < 1) return GLU_INVALID_VALUE;
  const GLenum base = baseFormat(internalFormat);
  if (target != GL_TEXTURE_2D || base == 0 || bytesPerPixel(format) == 0 || type != GL_UNSIGNED_BYTE) {
    return GLU_INVALID_ENUM;
  }
  TextureObject* texture = textureForChange(target);
  // With the default texture bound, nothing is uploaded and 0 is returned.
  if (!texture) return 0;
  // GLU filters in the source format and converts when uploading.
  const int components = bytesPerPixel(format);
  // Converted to the source format itself, so the chain is filtered in the caller's component
  // layout.
  const auto source = packedPixels(static_cast<const std::uint8_t*>(data), format, state.unpackAlignment, format, width,
                                   height);
  std::vector<MipLevel> chain = buildMipmapChain(width, height, components, source.data());
  if (!chain.empty() && (chain[0].width > state.maxTextureSize || chain[0].height > state.maxTextureSize)) {
    // Start at the first level that fits, as GLU does.
    while (!chain.empty() && (chain[0].width > state.maxTextureSize || chain[0].height > state.maxTextureSize)) {
      chain.erase(chain.begin());
    }
  }
  for (std::size_t level = 0; level < chain.size(); ++level) {
    const MipLevel& l = chain[level];
    // Chain levels are packed at alignment 1 and converted to the texture's base format.
    const auto packed = packedPixels(l.pixels.data(), format, 1, base, l.width, l.height);
    // Levels are numbered from the first kept one, so after dropping, the defined levels still
    // start at 0.
    uploadLevel(*texture, static_cast<int>(level), base, l.width, l.height, packed.data());
  }
  return 0;
}

}  // extern "C"
