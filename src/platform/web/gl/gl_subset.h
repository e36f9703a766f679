// The OpenGL 1.x subset the show draws with, implemented on WebGL 2 for the
// browser build. The show's own GL/gl.h, GL/glu.h and GL/glext.h come from
// include/ here; this header is what the web window backend calls.
//
// How it draws: every primitive is transformed on the CPU (matrices, sphere-map
// texture generation per vertex, lines widened into quads in window space) and
// collected into one vertex buffer, the batch. A batch is drawn with the
// shader program made for its texture units' settings (enabled, environment,
// alpha, GL_CLAMP) and for whether it holds line quads, those settings
// compiled in as constants: one program per combination, made the first time
// it is drawn. The batch is drawn when the next primitive needs other state,
// and before clears, read-backs, texture changes and glFinish / glFlush. So
// the caller must end each frame with glFinish (the presenter does) or
// anything else that flushes. context.h lists the files and what each holds.
//
// What it covers: the modelview, projection and (per unit) texture matrix
// stacks; glBegin / glEnd and client arrays (float vertices, normals, texture
// coordinates; 8-, 16- and 32-bit indices) for triangles, strips, fans, quads,
// quad strips, polygons, lines, line strips and loops; two texture units with
// GL_REPLACE, GL_MODULATE, GL_ADD and GL_DECAL, sphere-map generation,
// GL_CLAMP / GL_REPEAT / GL_CLAMP_TO_EDGE, mipmaps; wide and smooth lines;
// blending, depth, culling, scissor, clears, read-backs and copies. Points,
// lighting (glEnable(GL_LIGHTING) is accepted and has no effect; the show
// never lights), fog, stencil and polygon modes are outside it.
//
// The WebGL 2 context it runs on must be made with depth on and antialias and
// alpha off (the native build has one sample per pixel, and the show clears
// with alpha 0, which a canvas with alpha would show as transparent);
// initGlSubset refuses any other.
#pragma once

namespace platform::web {

// Called once, right after the WebGL 2 context is made current: compiles the
// shaders, makes the buffers and sets the GL's initial state (viewport and
// scissor box on the drawable, identity matrices, ...). False with a reason in
// glSubsetError() when the shaders do not compile or link.
bool initGlSubset(int drawableWidth, int drawableHeight);
const char* glSubsetError();

// The entry points the show fetches by name (glActiveTextureARB,
// glMultiTexCoord2fARB, glClientActiveTextureARB and their core names), or null.
void* glSubsetProcAddress(const char* name);

}  // namespace platform::web
