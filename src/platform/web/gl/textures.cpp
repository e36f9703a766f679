// Texture objects and units on WebGL textures: names, bindings, parameters,
// uploads (converted to tightly packed rows), GLU's mipmap chain, copies from
// the framebuffer, and read-backs converted to the program's format.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cstdint>
#include <vector>

#include "context.h"
#include "mipmap_chain.h"
#include "pixel_formats.h"
#include "webgl.h"

namespace platform::web {

namespace {

// Binds a texture on the upload unit, leaving the draw units' bindings alone.
void bindForUpload(const TextureObject& texture) {
  // Leaves WebGL's active unit at UPLOAD_UNIT; the emscripten_glTex* calls that follow in this
  // file act on this binding.
  emscripten_glActiveTexture(WEBGL_TEXTURE0 + UPLOAD_UNIT);
  emscripten_glBindTexture(GL_TEXTURE_2D, texture.webglName);
}

// Returns the texture bound on the active unit, for GL_TEXTURE_2D only. Because the flush comes
// before the caller changes anything, pending vertices are drawn with the old texture state, and
// copies from the framebuffer see them.
TextureObject* textureForChange(GLenum target) {
  if (target != GL_TEXTURE_2D) {
    setError(GL_INVALID_ENUM);
    return nullptr;
  }
  TextureObject* texture = boundTexture(context.state.activeUnit);
  if (!texture) return nullptr;  // the default texture: nothing of it is drawn
  flush();                       // the waiting batch was drawn with the old texture
  return texture;
}

// Base format of a texture's internal format: GL_RGB or GL_RGBA (luminance is
// kept as RGB, luminance-alpha as RGBA: the environments treat them alike), 0
// for formats outside the subset.
GLenum baseFormat(GLint internalFormat) {
  // For example, 3 and GL_LUMINANCE give GL_RGB, and 4 gives GL_RGBA; 0 leads callers to report
  // GL_INVALID_ENUM.
  switch (internalFormat) {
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

// Defining level 0 resets definedLevels to bit 0 alone, discarding earlier mipmaps; other levels
// add their bit, so level 0 then level 2 gives 0b101. A max level of 0 makes WebGL sample level 0
// only.
void defineLevel(TextureObject& texture, int level, GLenum base, int width, int height) {
  if (level == 0) {
    texture.width = width;
    texture.height = height;
    texture.hasAlpha = base == GL_RGBA;
    texture.definedLevels = 1u;
  } else {
    texture.definedLevels |= 1u << level;
  }
  bindForUpload(texture);
  emscripten_glTexParameteri(GL_TEXTURE_2D, WEBGL_TEXTURE_MAX_LEVEL, texture.usesMipmaps() ? texture.lastLevel() : 0);
}

// The sized format follows base, GL_RGBA8 or GL_RGB8; packed must already hold the level in base's
// components.
void uploadLevel(TextureObject& texture, int level, GLenum base, int width, int height, const std::uint8_t* packed) {
  bindForUpload(texture);
  emscripten_glTexImage2D(GL_TEXTURE_2D, level, base == GL_RGBA ? GL_RGBA8 : GL_RGB8, width, height, 0, base,
                          GL_UNSIGNED_BYTE, packed);
  defineLevel(texture, level, base, width, height);
}

// The program's wrap mode stays in the texture object; WebGL receives GL_REPEAT as is and
// GL_CLAMP_TO_EDGE for any other mode.
GLenum webglWrap(GLint mode) { return mode == GL_REPEAT ? GL_REPEAT : GL_CLAMP_TO_EDGE; }

}  // namespace

void activeTexture(GLenum texture) {
  // GL_TEXTURE0_ARB + 1 gives unit 1; enumerants below GL_TEXTURE0_ARB give a negative unit and
  // are rejected with GL_INVALID_ENUM.
  const int unit = static_cast<int>(texture) - static_cast<int>(GL_TEXTURE0_ARB);
  if (unit < 0 || unit >= UNITS) {
    setError(GL_INVALID_ENUM);
    return;
  }
  context.state.activeUnit = unit;
}

void clientActiveTexture(GLenum texture) {
  const int unit = static_cast<int>(texture) - static_cast<int>(GL_TEXTURE0_ARB);
  if (unit < 0 || unit >= UNITS) {
    setError(GL_INVALID_ENUM);
    return;
  }
  context.state.clientActiveUnit = unit;
}

// Out-of-range targets are ignored without an error. The values become the current coordinates
// that currentVertex copies.
void multiTexCoord2f(GLenum target, GLfloat s, GLfloat t) {
  const int unit = static_cast<int>(target) - static_cast<int>(GL_TEXTURE0_ARB);
  if (unit < 0 || unit >= UNITS) return;
  context.state.units[unit].s = s;
  context.state.units[unit].t = t;
}

}  // namespace platform::web

using namespace platform::web;

extern "C" {

// ---- Textures

void glGenTextures(GLsizei n, GLuint* textures) {
  for (GLsizei i = 0; i < n; ++i) {
    // Names in creation order 1, 2, 3, ..., as the show's native GL hands them out.
    while (context.state.textures.count(context.state.nextTextureName) != 0) ++context.state.nextTextureName;
    const GLuint name = context.state.nextTextureName++;
    TextureObject texture;
    // The new WebGL texture is bound on the upload unit only to set its wrap parameters.
    emscripten_glGenTextures(1, &texture.webglName);
    bindForUpload(texture);
    // WebGL's defaults are the GL's except the wrap modes' meaning, set below with ours.
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    context.state.textures.emplace(name, texture);
    textures[i] = name;
  }
}

void glDeleteTextures(GLsizei n, const GLuint* textures) {
  // Pending vertices may still sample textures that are about to be deleted, so they are drawn
  // first.
  flush();
  for (GLsizei i = 0; i < n; ++i) {
    auto found = context.state.textures.find(textures[i]);
    // Unknown names, including 0, are skipped without an error.
    if (found == context.state.textures.end()) continue;
    emscripten_glDeleteTextures(1, &found->second.webglName);
    for (TextureUnit& unit : context.state.units) {
      // Units that had this name bound fall back to the default texture, 0.
      if (unit.bound == textures[i]) unit.bound = 0;
    }
    context.state.textures.erase(found);
  }
}

void glBindTexture(GLenum target, GLuint texture) {
  if (target != GL_TEXTURE_2D) {
    setError(GL_INVALID_ENUM);
    return;
  }
  // Name 0 stays the default texture, for which textureForChange returns no object.
  if (texture != 0 && context.state.textures.count(texture) == 0) {
    // A name never generated becomes a texture object on its first bind.
    TextureObject object;
    emscripten_glGenTextures(1, &object.webglName);
    context.state.textures.emplace(texture, object);
  }
  activeUnit().bound = texture;
}

void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const GLvoid* pixels) {
  const GLenum base = baseFormat(internalformat);
  // Enum errors are checked before value errors; only GL_UNSIGNED_BYTE data is accepted.
  if (base == 0 || bytesPerPixel(format) == 0 || type != GL_UNSIGNED_BYTE) {
    setError(GL_INVALID_ENUM);
    return;
  }
  // The limit of 15 keeps 1u << level within definedLevels.
  if (level < 0 || level > 15 || width < 0 || height < 0 || border != 0 || width > context.state.maxTextureSize ||
      height > context.state.maxTextureSize) {
    setError(GL_INVALID_VALUE);
    return;
  }
  TextureObject* texture = textureForChange(target);
  if (!texture) return;
  if (pixels == nullptr) {
    // A null pixel pointer uploads a zero-filled level, sized with a row alignment of 1.
    const std::vector<std::uint8_t> zeros(rowStride(width, base, 1) * static_cast<std::size_t>(height), 0);
    uploadLevel(*texture, level, base, width, height, zeros.data());
    return;
  }
  // Rows are read with the program's unpack alignment and converted from format to base.
  const auto packed = packedPixels(static_cast<const std::uint8_t*>(pixels), format, context.state.unpackAlignment,
                                   base, width, height);
  uploadLevel(*texture, level, base, width, height, packed.data());
}

void glTexParameteri(GLenum target, GLenum pname, GLint param) {
  TextureObject* texture = textureForChange(target);
  if (!texture) return;
  bindForUpload(*texture);
  switch (pname) {
    case GL_TEXTURE_MIN_FILTER:
      // The max level is set again after the min filter changes, by the same rule as defineLevel.
      texture->minFilter = static_cast<GLenum>(param);
      emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, param);
      emscripten_glTexParameteri(GL_TEXTURE_2D, WEBGL_TEXTURE_MAX_LEVEL,
                                 texture->usesMipmaps() ? texture->lastLevel() : 0);
      break;
    case GL_TEXTURE_MAG_FILTER:
      texture->magFilter = static_cast<GLenum>(param);
      emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, param);
      break;
    case GL_TEXTURE_WRAP_S:
      texture->wrapS = static_cast<GLenum>(param);
      emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(webglWrap(param)));
      break;
    case GL_TEXTURE_WRAP_T:
      texture->wrapT = static_cast<GLenum>(param);
      emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(webglWrap(param)));
      break;
    default:
      // An unknown pname still binds and flushes before the error is set.
      setError(GL_INVALID_ENUM);
      break;
  }
}

void glTexEnvi(GLenum target, GLenum pname, GLint param) {
  if (target != GL_TEXTURE_ENV || pname != GL_TEXTURE_ENV_MODE) {
    setError(GL_INVALID_ENUM);
    return;
  }
  // Only the mode is stored, on the active unit; other environment parameters are rejected.
  activeUnit().environment = static_cast<GLenum>(param);
}

void glTexGeni(GLenum coord, GLenum pname, GLint param) {
  if (pname != GL_TEXTURE_GEN_MODE) {
    setError(GL_INVALID_ENUM);
    return;
  }
  // The mode is stored per coordinate on the active unit; submit uses it only when generation is
  // enabled and the mode is GL_SPHERE_MAP.
  if (coord == GL_S)
    activeUnit().generateModeS = static_cast<GLenum>(param);
  else if (coord == GL_T)
    activeUnit().generateModeT = static_cast<GLenum>(param);
  else
    setError(GL_INVALID_ENUM);
}

void glCopyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width,
                      GLsizei height, GLint border) {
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
  // WebGL receives the unsized base, GL_RGB or GL_RGBA, as the copy's internal format.
  emscripten_glCopyTexImage2D(GL_TEXTURE_2D, level, base, x, y, width, height, 0);
  defineLevel(*texture, level, base, width, height);
}

void glPixelStorei(GLenum pname, GLint param) {
  // The value is checked before pname; the alignments are only stored, for packedPixels and
  // convertPixels to use.
  if (param != 1 && param != 2 && param != 4 && param != 8) {
    setError(GL_INVALID_VALUE);
    return;
  }
  if (pname == GL_PACK_ALIGNMENT)
    context.state.packAlignment = param;
  else if (pname == GL_UNPACK_ALIGNMENT)
    context.state.unpackAlignment = param;
  else
    setError(GL_INVALID_ENUM);
}

// One colour buffer, as WebGL has it: the back buffer is read and drawn.
void glReadBuffer(GLenum mode) { context.state.readBuffer = mode; }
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
  if (width == 0 || height == 0) return;
  // Pending vertices are drawn first, so the read sees them.
  flush();
  // WebGL reads RGBA rows; the program's format and row alignment are made here.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  emscripten_glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  convertPixels(rgba.data(), GL_RGBA, 4, static_cast<std::uint8_t*>(pixels), format, context.state.packAlignment, width,
                height);
}

GLint gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                        const void* data) {
  // Errors are returned as GLU codes rather than set as GL errors; the size check comes first.
  if (width < 1 || height < 1) return GLU_INVALID_VALUE;
  const GLenum base = baseFormat(internalFormat);
  if (target != GL_TEXTURE_2D || base == 0 || bytesPerPixel(format) == 0 || type != GL_UNSIGNED_BYTE) {
    return GLU_INVALID_ENUM;
  }
  TextureObject* texture = textureForChange(target);
  // With the default texture bound, nothing is uploaded and 0 is still returned.
  if (!texture) return 0;
  // GLU filters in the source format and converts when uploading.
  const int components = bytesPerPixel(format);
  // The source stays in format's components with its alignment removed, so the chain is filtered
  // in the program's format.
  const auto source = packedPixels(static_cast<const std::uint8_t*>(data), format, context.state.unpackAlignment,
                                   format, width, height);
  std::vector<MipLevel> chain = buildMipmapChain(width, height, components, source.data());
  if (!chain.empty() &&
      (chain[0].width > context.state.maxTextureSize || chain[0].height > context.state.maxTextureSize)) {
    // Start at the first level that fits, as GLU does.
    while (!chain.empty() &&
           (chain[0].width > context.state.maxTextureSize || chain[0].height > context.state.maxTextureSize)) {
      // Dropping levels from the front makes the first level that fits become level 0.
      chain.erase(chain.begin());
    }
  }
  for (std::size_t level = 0; level < chain.size(); ++level) {
    const MipLevel& l = chain[level];
    // Chain levels are tightly packed, so they are read with an alignment of 1 and converted to
    // base for upload.
    const auto packed = packedPixels(l.pixels.data(), format, 1, base, l.width, l.height);
    uploadLevel(*texture, static_cast<int>(level), base, l.width, l.height, packed.data());
  }
  return 0;
}

}  // extern "C"
