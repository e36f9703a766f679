# Cross build for the browser (WebAssembly) with Debian's emscripten:
#   cmake -S . -B build-web --toolchain cmake/emscripten.cmake
# (scripts/build-web.sh does this). The build-time tools run from a native
# build in build-web/host (cmake/host_tools.cmake).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
