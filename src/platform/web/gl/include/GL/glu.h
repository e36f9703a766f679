// The two GLU calls the show makes, on the web build's GL subset.
#ifndef TE_WEB_GLU_H
#define TE_WEB_GLU_H

#include <GL/gl.h>

#ifdef __cplusplus
extern "C" {
#endif

GLAPI void APIENTRY gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
// 0 on success, else a GL error value (GLU_INVALID_VALUE / GLU_INVALID_ENUM).
GLAPI GLint APIENTRY gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                                       GLenum format, GLenum type, const void* data);

#define GLU_INVALID_ENUM 100900
#define GLU_INVALID_VALUE 100901

#ifdef __cplusplus
}
#endif

#endif
