// WebGL 2 as the GL layer calls it: emscripten's second set of names for the
// WebGL functions (so that the plain gl* names can be the layer's own) and the
// WebGL 2 enumerants that OpenGL 1.x has no name for.
#pragma once

#include <GL/gl.h>

// WebGL 2 under emscripten's second set of names, so that the plain gl* names
// can be ours.
extern "C" {
// Fixed-function state that WebGL 2 keeps itself: capabilities, blending, depth, culling, winding,
// viewport, scissor and clearing.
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
// The float form of the depth clear value, as WebGL has it, rather than OpenGL 1.x's double form.
void emscripten_glClearDepthf(GLfloat depth);
// Texture objects: textures.cpp keeps its own names and maps each one to the WebGL name created
// here.
void emscripten_glGenTextures(GLsizei n, GLuint* textures);
void emscripten_glDeleteTextures(GLsizei n, const GLuint* textures);
void emscripten_glBindTexture(GLenum target, GLuint texture);
void emscripten_glActiveTexture(GLenum texture);
// textures.cpp passes GL_RGB8 or GL_RGBA8 here, with GL_RGB or GL_RGBA GL_UNSIGNED_BYTE data.
void emscripten_glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                             GLint border, GLenum format, GLenum type, const void* pixels);
void emscripten_glTexParameteri(GLenum target, GLenum pname, GLint param);
void emscripten_glCopyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width,
                                 GLsizei height, GLint border);
void emscripten_glPixelStorei(GLenum pname, GLint param);
// textures.cpp always reads GL_RGBA GL_UNSIGNED_BYTE and converts the result afterwards.
void emscripten_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels);
void emscripten_glFinish(void);
void emscripten_glFlush(void);
void emscripten_glGetIntegerv(GLenum pname, GLint* data);
// Shader and program setup; success is queried with WEBGL_COMPILE_STATUS and WEBGL_LINK_STATUS,
// and failures are described in the info logs.
GLuint emscripten_glCreateShader(GLenum type);
void emscripten_glShaderSource(GLuint shader, GLsizei count, const char* const* string, const GLint* length);
void emscripten_glCompileShader(GLuint shader);
void emscripten_glGetShaderiv(GLuint shader, GLenum pname, GLint* params);
void emscripten_glGetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, char* infoLog);
GLuint emscripten_glCreateProgram(void);
void emscripten_glAttachShader(GLuint program, GLuint shader);
// Attribute locations take effect at the next link, so they are bound before
// emscripten_glLinkProgram.
void emscripten_glBindAttribLocation(GLuint program, GLuint index, const char* name);
void emscripten_glLinkProgram(GLuint program);
void emscripten_glGetProgramiv(GLuint program, GLenum pname, GLint* params);
void emscripten_glGetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, char* infoLog);
void emscripten_glUseProgram(GLuint program);
GLint emscripten_glGetUniformLocation(GLuint program, const char* name);
// Uniforms are set on the program in use, after emscripten_glUseProgram.
void emscripten_glUniform1i(GLint location, GLint v0);
void emscripten_glUniform4i(GLint location, GLint v0, GLint v1, GLint v2, GLint v3);
void emscripten_glUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3);
// Buffers and vertex arrays that carry the batch's floats; WEBGL_ARRAY_BUFFER and
// WEBGL_STREAM_DRAW name the target and the usage.
void emscripten_glGenBuffers(GLsizei n, GLuint* buffers);
void emscripten_glBindBuffer(GLenum target, GLuint buffer);
void emscripten_glBufferData(GLenum target, long size, const void* data, GLenum usage);
void emscripten_glGenVertexArrays(GLsizei n, GLuint* arrays);
void emscripten_glBindVertexArray(GLuint array);
// With VertexBatch's layout, a vertex is 16 floats, or 64 bytes, and its four attributes start 16
// bytes apart.
void emscripten_glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                      const void* pointer);
void emscripten_glEnableVertexAttribArray(GLuint index);
// The batch's triangles are drawn from the first vertex through vertexCount().
void emscripten_glDrawArrays(GLenum mode, GLint first, GLsizei count);
}

namespace platform::web {

// WebGL 2 enumerants that OpenGL 1.x has no name for.
constexpr GLenum WEBGL_TEXTURE0 = 0x84C0;
// WEBGL_TEXTURE0 + n selects texture unit n, as bindForUpload does with UPLOAD_UNIT.
constexpr GLenum WEBGL_ARRAY_BUFFER = 0x8892;
constexpr GLenum WEBGL_STREAM_DRAW = 0x88E0;
constexpr GLenum WEBGL_FRAGMENT_SHADER = 0x8B30;
constexpr GLenum WEBGL_VERTEX_SHADER = 0x8B31;
constexpr GLenum WEBGL_COMPILE_STATUS = 0x8B81;
constexpr GLenum WEBGL_LINK_STATUS = 0x8B82;
// textures.cpp sets this to the last defined level, or to 0 so that only the base level is
// sampled.
constexpr GLenum WEBGL_TEXTURE_MAX_LEVEL = 0x813D;

}  // namespace platform::web
