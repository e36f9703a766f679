#!/usr/bin/env bash
# Cross-builds the show for web browsers with emscripten: build-web/index.html,
# trance-energy.js and trance-energy.wasm, to be served by any static web server.
#   scripts/build-web.sh [BUILD_DIR] [MORE_TARGETS ...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" --web
dir="${1:-$root/build-web}"
shift || true
jobs="$(nproc 2>/dev/null || echo 2)"
# Debian's emscripten finds its JavaScript modules there.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
cmake -S "$root" -B "$dir" --toolchain "$root/cmake/emscripten.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" -j "$jobs" --target trance-energy "$@"
echo "Built $dir/index.html, trance-energy.js and trance-energy.wasm"
