// Function-pointer types of the GL_ARB_multitexture entry points the show
// fetches by name (the constants are in GL/gl.h).
#ifndef TE_WEB_GLEXT_H
#define TE_WEB_GLEXT_H

#include <GL/gl.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void(APIENTRYP PFNGLACTIVETEXTUREARBPROC)(GLenum texture);
typedef void(APIENTRYP PFNGLCLIENTACTIVETEXTUREARBPROC)(GLenum texture);
typedef void(APIENTRYP PFNGLMULTITEXCOORD2FARBPROC)(GLenum target, GLfloat s, GLfloat t);

#ifdef __cplusplus
}
#endif

#endif
