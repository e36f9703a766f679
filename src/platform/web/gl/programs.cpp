// The layer's shaders: one vertex shader, and a fragment shader per
// combination of texture-unit settings (and of line quads or none), those
// settings compiled in as constants.
#include <GL/gl.h>

#include <string>

#include "context.h"
#include "webgl.h"

namespace platform::web {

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
namespace {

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

// The fragment shader with a batch's unit settings and line flag as constants.
std::string fragmentSource(const std::array<std::array<int, 4>, UNITS>& units, bool lines) {
  std::string source = "#version 300 es\nprecision highp float;\n";
  for (int unit = 0; unit < UNITS; ++unit) {
    const auto& u = units[unit];
    source += "const ivec4 unit" + std::to_string(unit) + " = ivec4(" + std::to_string(u[0]) + ", " +
              std::to_string(u[1]) + ", " + std::to_string(u[2]) + ", " + std::to_string(u[3]) + ");\n";
  }
  source += lines ? "const bool LINES = true;\n" : "const bool LINES = false;\n";
  return source + FRAGMENT_SHADER;
}

}  // namespace

GLuint compileShader(GLenum type, const char* source) {
  const GLuint shader = emscripten_glCreateShader(type);
  emscripten_glShaderSource(shader, 1, &source, nullptr);
  emscripten_glCompileShader(shader);
  GLint ok = 0;
  emscripten_glGetShaderiv(shader, WEBGL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {0};
    emscripten_glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    context.errorText = std::string(type == WEBGL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    return 0;
  }
  return shader;
}

// The program for those settings, made the first time they are drawn; null
// (with the reason in context.errorText) if it does not build.
Program* programFor(const std::array<std::array<int, 4>, UNITS>& units, bool lines) {
  std::uint32_t key = lines ? 1u : 0u;
  for (const auto& u : units) {
    for (int field : u) key = key * 4u + static_cast<std::uint32_t>(field);
  }
  auto found = context.renderer.programs.find(key);
  if (found != context.renderer.programs.end()) return found->second.name != 0 ? &found->second : nullptr;
  Program& program = context.renderer.programs[key];
  const GLuint fragmentShader = compileShader(WEBGL_FRAGMENT_SHADER, fragmentSource(units, lines).c_str());
  if (context.renderer.vertexShader == 0 || fragmentShader == 0) return nullptr;
  const GLuint name = emscripten_glCreateProgram();
  emscripten_glAttachShader(name, context.renderer.vertexShader);
  emscripten_glAttachShader(name, fragmentShader);
  emscripten_glLinkProgram(name);
  GLint linked = 0;
  emscripten_glGetProgramiv(name, WEBGL_LINK_STATUS, &linked);
  if (!linked) {
    char log[1024] = {0};
    emscripten_glGetProgramInfoLog(name, sizeof log, nullptr, log);
    context.errorText = std::string("shader program: ") + log;
    return nullptr;
  }
  program.name = name;
  emscripten_glUseProgram(name);
  context.renderer.usedProgram = name;
  emscripten_glUniform1i(emscripten_glGetUniformLocation(name, "texture0"), 0);
  emscripten_glUniform1i(emscripten_glGetUniformLocation(name, "texture1"), 1);
  program.sizeLocation[0] = emscripten_glGetUniformLocation(name, "size0");
  program.sizeLocation[1] = emscripten_glGetUniformLocation(name, "size1");
  return &program;
}

}  // namespace platform::web
