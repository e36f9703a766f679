// The GL layer's inside: the one context record it serves (the OpenGL state
// the program sets, the WebGL objects, the batch waiting to be drawn) and the
// functions its files share. Files by concern:
//   context.cpp      the record, start-up, errors, capability and array switches
//   programs.cpp     the shaders, one program per combination of unit settings
//   draw.cpp         the batch's state, its draw (flush) and when it is drawn
//   vertices.cpp     vertex transformation, texture-coordinate generation,
//                    primitive assembly
//   gl_state.cpp     glEnable ... glGet*, blending, depth, culling, clears
//   gl_matrices.cpp  matrix stacks, viewport, scissor, gluPerspective
//   gl_vertices.cpp  glBegin / glEnd, client arrays, glDrawElements / glDrawArrays
//   textures.cpp     texture objects and units, uploads, mipmaps, read-backs
// The CPU arithmetic (gl_math, mipmap_chain, pixel_formats, vertex_batch and
// raster/line_geometry) is a library of its own, tested natively.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gl_math.h"
#include "vertex_batch.h"

namespace platform::web {

// Texture units the program has (GL_ARB_multitexture's two); WebGL unit 2
// holds the binding used while uploading, so draws' bindings stay put.
constexpr int UNITS = 2;
constexpr int UPLOAD_UNIT = 2;

struct TextureObject {
  GLuint webglName = 0;
  int width = 0;  // level 0
  int height = 0;
  bool hasAlpha = false;
  unsigned definedLevels = 0;  // bit n: level n has an image
  GLenum minFilter = GL_NEAREST_MIPMAP_LINEAR;
  GLenum magFilter = GL_LINEAR;
  GLenum wrapS = GL_REPEAT;
  GLenum wrapT = GL_REPEAT;

  bool usesMipmaps() const { return minFilter != GL_NEAREST && minFilter != GL_LINEAR; }
  int lastLevel() const {
    int last = 0;
    while ((width >> (last + 1)) > 0 || (height >> (last + 1)) > 0) ++last;
    return last;
  }
  // Complete in the GL's sense: the images the filter needs are all there.
  bool complete() const {
    if (!(definedLevels & 1u) || width <= 0 || height <= 0) return false;
    if (!usesMipmaps()) return true;
    const unsigned needed = (2u << lastLevel()) - 1u;
    return (definedLevels & needed) == needed;
  }
};

struct TextureUnit {
  bool enabled = false;  // GL_TEXTURE_2D
  bool generateS = false;
  bool generateT = false;
  GLenum generateModeS = GL_EYE_LINEAR;
  GLenum generateModeT = GL_EYE_LINEAR;
  GLenum environment = GL_MODULATE;
  GLuint bound = 0;
  float s = 0, t = 0;  // current texture coordinate
};

struct ClientArray {
  bool enabled = false;
  int size = 4;
  GLenum type = GL_FLOAT;
  int stride = 0;
  const void* pointer = nullptr;

  const float* element(int index, int defaultStride) const {
    const int step = stride != 0 ? stride : defaultStride;
    return reinterpret_cast<const float*>(static_cast<const std::uint8_t*>(pointer) +
                                          static_cast<std::size_t>(index) * step);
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
  std::array<GLuint, UNITS> texture{};  // 0: unit off (disabled or incomplete)
  std::array<GLenum, UNITS> environment{};

  bool operator==(const DrawState&) const = default;
};

// One vertex as the program gave it.
struct InputVertex {
  std::array<float, 4> position;
  std::array<float, 4> color;
  std::array<float, 4> texCoords;  // unit 0 (s, t), unit 1 (s, t)
  std::array<float, 3> normal;
};

constexpr std::size_t BATCH_LIMIT = 1u << 16;  // vertices before a batch is drawn anyway

// The OpenGL state the program has set.
struct State {
  // Matrices (stack depths as Mesa's: 32 modelview, 32 projection).
  MatrixStack modelview{32};
  MatrixStack projection{32};
  std::array<MatrixStack, UNITS> textureMatrix{MatrixStack{10}, MatrixStack{10}};  // one per unit
  GLenum matrixMode = GL_MODELVIEW;

  std::array<float, 4> color{1, 1, 1, 1};
  std::array<float, 3> normal{0, 0, 1};
  std::array<TextureUnit, UNITS> units{};
  int activeUnit = 0;
  int clientActiveUnit = 0;
  std::map<GLuint, TextureObject> textures;
  GLuint nextTextureName = 1;

  bool blend = false, depthTest = false, cullFace = false, scissorTest = false, lineSmooth = false;
  bool lighting = false, normalize = false;
  GLenum blendSource = GL_ONE, blendDestination = GL_ZERO;
  GLenum depthFunction = GL_LESS;
  bool depthMask = true;
  GLenum cullMode = GL_BACK, frontFace = GL_CCW;
  std::array<int, 4> viewport{};
  std::array<int, 4> scissor{};
  std::array<float, 4> clearColor{0, 0, 0, 0};
  float clearDepth = 1;
  float lineWidth = 1;
  int packAlignment = 4, unpackAlignment = 4;
  GLenum readBuffer = GL_BACK;
  GLenum error = GL_NO_ERROR;

  ClientArray vertexArray;
  ClientArray normalArray;
  std::array<ClientArray, UNITS> texCoordArray;

  bool inBegin = false;
  GLenum beginMode = GL_POINTS;
  std::vector<InputVertex> immediate;

  int maxTextureSize = 4096;
  std::array<int, 2> maxViewport{4096, 4096};
};

// A program for one combination of unit settings; the last level sizes given
// to it, so that unchanged uniforms are not sent again.
struct Program {
  GLuint name = 0;
  GLint sizeLocation[UNITS] = {-1, -1};
  std::array<std::array<float, 4>, UNITS> size{};
  std::array<bool, UNITS> sizeSent{};
};

// WebGL objects and the batch waiting to be drawn.
struct Renderer {
  GLuint vertexShader = 0;
  std::map<std::uint32_t, Program> programs;  // by programKey
  GLuint usedProgram = 0;
  GLuint vertexArray = 0;
  GLuint buffer = 0;
  VertexBatch batch;
  DrawState batchState;
  bool stateApplied = false;  // `applied` holds what WebGL has
  DrawState applied;
  std::vector<ClipVertex> clipped;    // scratch for one primitive's vertices
  std::vector<InputVertex> gathered;  // scratch for glDrawElements / glDrawArrays
};

struct Context {
  State state;
  Renderer renderer;
  std::string errorText;  // why initGlSubset failed, or the last shader that did not build
};

// The context the gl* functions act on (the page has one WebGL context).
extern Context context;

// context.cpp
void setError(GLenum error);  // keeps the first error until glGetError reads it
Matrix4& currentMatrix();     // the top of the stack glMatrixMode selects
MatrixStack& currentStack();
TextureObject* boundTexture(int unit);  // null for the default texture
TextureUnit& activeUnit();
bool* capabilityFlag(GLenum cap);        // null for a capability outside the subset
ClientArray* clientArray(GLenum array);  // null for an array outside the subset

// programs.cpp
GLuint compileShader(GLenum type, const char* source);  // 0 (reason in errorText) on failure
// The program for a batch's unit settings (enabled, environment, has alpha,
// GL_CLAMP bits per unit) and line flag, made the first time it is asked for;
// null (reason in errorText) if it does not build.
Program* programFor(const std::array<std::array<int, 4>, UNITS>& units, bool lines);
extern const char* const VERTEX_SHADER;

// draw.cpp
DrawState currentDrawState();
void applyRasterState(const DrawState& d);  // brings WebGL's fixed state to d
void flush();                               // draws the waiting batch
// Makes the batch take `vertices` more vertices drawn with the current state,
// drawing what waits first when its state differs or the batch is full.
void beginBatchVertices(std::size_t vertices, bool lines = false);

// vertices.cpp
// Transforms the vertices, generates texture coordinates, assembles the
// primitive and appends it to the batch. Quads split along the diagonal Mesa
// picks, which differs between glBegin / glEnd and vertex arrays (fromArrays).
void submit(GLenum mode, const std::vector<InputVertex>& vertices, bool fromArrays);
InputVertex currentVertex(float x, float y, float z, float w);
InputVertex arrayVertex(int index);  // from the enabled client arrays (floats only)
bool arraysDrawable();

// textures.cpp (the multitexture entry points, fetched by name)
void activeTexture(GLenum texture);
void clientActiveTexture(GLenum texture);
void multiTexCoord2f(GLenum target, GLfloat s, GLfloat t);

}  // namespace platform::web
