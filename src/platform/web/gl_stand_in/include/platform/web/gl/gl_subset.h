// Stand-in for our OpenGL layer on WebGL 2 until it is in the tree: the same
// two calls over emscripten's generic fixed-function emulation.
#pragma once

namespace platform::web {

bool initGlSubset(int drawableWidth, int drawableHeight);
const char* glSubsetError();
void* glSubsetProcAddress(const char* name);

}  // namespace platform::web
