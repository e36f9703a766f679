// The batch's way to the screen: the state it is drawn with, WebGL's fixed
// state brought to it (only what changed), its program and uniforms, the draw
// call; and when a batch must be drawn before more vertices join it.
#include <GL/gl.h>

#include "context.h"
#include "webgl.h"

namespace platform::web {

namespace {

// Maps a texture environment to the integer that goes into the unit settings passed to programFor.
// Any mode not listed, GL_DECAL included, becomes 3.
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

// force sends the call even when applied already matches, for the moment when WebGL's state is not
// yet known. applied is recorded before the call.
void setCapability(GLenum cap, bool on, bool& applied, bool force) {
  if (!force && applied == on) return;
  applied = on;
  on ? emscripten_glEnable(cap) : emscripten_glDisable(cap);
}

}  // namespace

// A unit counts as on only when it is enabled, bound to a name with a record, and complete.
// Otherwise its texture and environment are both 0. Batches that differ only in the settings of
// units that are off therefore compare equal and share a draw.
DrawState currentDrawState() {
  DrawState d;
  d.blend = context.state.blend;
  d.blendSource = context.state.blendSource;
  d.blendDestination = context.state.blendDestination;
  d.depthTest = context.state.depthTest;
  d.depthFunction = context.state.depthFunction;
  d.depthMask = context.state.depthMask;
  d.cullFace = context.state.cullFace;
  d.cullMode = context.state.cullMode;
  d.frontFace = context.state.frontFace;
  d.scissorTest = context.state.scissorTest;
  d.scissor = context.state.scissor;
  d.viewport = context.state.viewport;
  for (int unit = 0; unit < UNITS; ++unit) {
    const TextureObject* texture = boundTexture(unit);
    const bool on = context.state.units[unit].enabled && texture != nullptr && texture->complete();
    d.texture[unit] = on ? context.state.units[unit].bound : 0;
    d.environment[unit] = on ? context.state.units[unit].environment : 0;
  }
  return d;
}

// Brings WebGL's fixed state to d (only what differs from the last time).
void applyRasterState(const DrawState& d) {
  // force is true on the first call after initGlSubset clears stateApplied.
  const bool force = !context.renderer.stateApplied;
  DrawState& a = context.renderer.applied;
  setCapability(GL_BLEND, d.blend, a.blend, force);
  if (force || a.blendSource != d.blendSource || a.blendDestination != d.blendDestination) {
    emscripten_glBlendFunc(d.blendSource, d.blendDestination);
    a.blendSource = d.blendSource;
    a.blendDestination = d.blendDestination;
  }
  setCapability(GL_DEPTH_TEST, d.depthTest, a.depthTest, force);
  if (force || a.depthFunction != d.depthFunction) emscripten_glDepthFunc(a.depthFunction = d.depthFunction);
  if (force || a.depthMask != d.depthMask) emscripten_glDepthMask((a.depthMask = d.depthMask) ? 1 : 0);
  setCapability(GL_CULL_FACE, d.cullFace, a.cullFace, force);
  if (force || a.cullMode != d.cullMode) emscripten_glCullFace(a.cullMode = d.cullMode);
  if (force || a.frontFace != d.frontFace) emscripten_glFrontFace(a.frontFace = d.frontFace);
  setCapability(GL_SCISSOR_TEST, d.scissorTest, a.scissorTest, force);
  // The scissor box is sent even while the scissor test is off, so it is already right when the
  // test is enabled.
  if (force || a.scissor != d.scissor) {
    a.scissor = d.scissor;
    emscripten_glScissor(d.scissor[0], d.scissor[1], d.scissor[2], d.scissor[3]);
  }
  if (force || a.viewport != d.viewport) {
    a.viewport = d.viewport;
    emscripten_glViewport(d.viewport[0], d.viewport[1], d.viewport[2], d.viewport[3]);
  }
  context.renderer.stateApplied = true;
}

// Draws the waiting batch.
void flush() {
  if (context.renderer.batch.empty()) return;
  const DrawState& d = context.renderer.batchState;
  applyRasterState(d);
  // Textures are found again by the names stored in batchState, not by the current bindings. The
  // program may have rebound units since the batch's vertices were added.
  const TextureObject* textures[UNITS] = {};
  std::array<std::array<int, 4>, UNITS> units{};
  for (int unit = 0; unit < UNITS; ++unit) {
    const GLuint name = d.texture[unit];
    const TextureObject* texture = nullptr;
    if (name != 0) {
      auto found = context.state.textures.find(name);
      if (found != context.state.textures.end()) texture = &found->second;
    }
    textures[unit] = texture;
    // Every unit is bound on each flush, to 0 when it is off, so a texture from an earlier batch
    // does not stay on a unit this batch leaves unused.
    emscripten_glActiveTexture(WEBGL_TEXTURE0 + unit);
    emscripten_glBindTexture(GL_TEXTURE_2D, texture ? texture->webglName : 0);
    if (!texture) continue;
    // With nearest filtering, GL_CLAMP samples the same texels as clamping to the edge. Only a
    // linearly filtered axis gets a clamp bit: 1 for s, 2 for t. For example, linear magnification
    // with wrapS GL_CLAMP and wrapT GL_REPEAT gives 1.
    const bool linear = texture->magFilter == GL_LINEAR || texture->minFilter == GL_LINEAR ||
                        texture->minFilter == GL_LINEAR_MIPMAP_NEAREST || texture->minFilter == GL_LINEAR_MIPMAP_LINEAR;
    int clampBits = 0;
    if (linear && texture->wrapS == GL_CLAMP) clampBits |= 1;
    if (linear && texture->wrapT == GL_CLAMP) clampBits |= 2;
    // Each unit's entry is: on, environment code, has alpha, clamp bits.
    units[unit] = {1, environmentCode(d.environment[unit]), texture->hasAlpha ? 1 : 0, clampBits};
  }
  Program* program = programFor(units, context.renderer.batch.hasLines());
  // When the program does not build, the batch's vertices are discarded undrawn, and errorText
  // holds the reason.
  if (program == nullptr) {
    context.renderer.batch.clear();
    return;
  }
  if (context.renderer.usedProgram != program->name) {
    emscripten_glUseProgram(program->name);
    context.renderer.usedProgram = program->name;
  }
  // The size uniform is width, height, mipmap flag and last level. A 256x64 mipmapped texture
  // gives (256, 64, 1, 8). Each program keeps its own uniforms, so the value is sent only when it
  // differs from what this program last received.
  for (int unit = 0; unit < UNITS; ++unit) {
    const TextureObject* texture = textures[unit];
    if (!texture) continue;
    const std::array<float, 4> size{static_cast<float>(texture->width), static_cast<float>(texture->height),
                                    texture->usesMipmaps() ? 1.0f : 0.0f, static_cast<float>(texture->lastLevel())};
    if (program->sizeSent[unit] && program->size[unit] == size) continue;
    emscripten_glUniform4f(program->sizeLocation[unit], size[0], size[1], size[2], size[3]);
    program->size[unit] = size;
    program->sizeSent[unit] = true;
  }
  const std::vector<float>& floats = context.renderer.batch.floats();
  // The whole batch is uploaded again on every flush, with stream usage.
  emscripten_glBufferData(WEBGL_ARRAY_BUFFER, static_cast<long>(floats.size() * sizeof(float)), floats.data(),
                          WEBGL_STREAM_DRAW);
  // Every batch is drawn as plain triangles, line quads included.
  emscripten_glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(context.renderer.batch.vertexCount()));
  context.renderer.batch.clear();
}

// Makes the batch take vertices drawn with the current context.state.
// Lines are never culled: their quads go into batches with culling off.
void beginBatchVertices(std::size_t vertices, bool lines) {
  // The batch is drawn first when the state differs or the new vertices would pass BATCH_LIMIT.
  // With 65,000 vertices waiting and 600 more coming, 65,600 > 65,536, so the batch flushes. An
  // empty batch simply takes on the new state.
  DrawState d = currentDrawState();
  // Forcing culling off means line quads and culled triangles end up in separate batches whenever
  // culling is on.
  if (lines) d.cullFace = false;
  if (!context.renderer.batch.empty() &&
      (!(d == context.renderer.batchState) || context.renderer.batch.vertexCount() + vertices > BATCH_LIMIT)) {
    flush();
  }
  context.renderer.batchState = d;
}

}  // namespace platform::web
