/*
 * Makes this texture's GL name the current 2D texture binding.
 */
#include "texgen/texture.h"

void Texture::bind() const { glBindTexture(GL_TEXTURE_2D, glName); }
