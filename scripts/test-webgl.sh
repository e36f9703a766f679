#!/usr/bin/env bash
# The web build's GL subset against Mesa: the GL sheet (tests/web/gl_sheet/),
# one drawing routine with a cell per GL feature the show uses, is drawn by the
# native build (Mesa llvmpipe, off-screen) and by the web build (our subset on
# WebGL 2, in headless Chromium with SwiftShader, served from 127.0.0.1), and
# the two pictures are compared cell by cell (compare.py states the tolerance).
# Both also print how long one sheet takes to draw again (a figure, not a check).
#   scripts/test-webgl.sh [--keep DIR]   DIR keeps both pictures and their difference
# Run by ./test; needs emscripten, chromium and python3 (scripts/setup.sh --tests).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native_build="$root/build"
web_build="$root/build-webgl-sheet"
sheet="$root/tests/web/gl_sheet"
keep=""
[ "${1:-}" = "--keep" ] && keep="${2:?--keep needs a folder}"

work="$(mktemp -d)"
server=""
browser=""
stop_browser() {
  [ -n "$browser" ] || return 0
  kill "$browser" 2>/dev/null
  wait "$browser" 2>/dev/null
  browser=""
  sleep 1  # its helper processes leave the profile folder a moment later
}
cleanup() {
  stop_browser
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work" 2>/dev/null
}
trap cleanup EXIT
fail() { echo "test-webgl: FAILED: $*"; exit 1; }

for tool in emcc chromium python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh --tests installs it)"
done

echo "test-webgl: building the sheet (native and web)"
if [ ! -f "$native_build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$native_build" -DCMAKE_BUILD_TYPE=Release >/dev/null || fail "native configure"
fi
cmake --build "$native_build" --target te_gl_sheet_native -j "$(nproc 2>/dev/null || echo 2)" >"$work/native-build.log" 2>&1 ||
  { cat "$work/native-build.log"; fail "native build"; }
# The web sheet builds through CMake with the emscripten toolchain, from the
# GL layer's own source list (src/platform/web/gl/CMakeLists.txt).
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
{ cmake -S "$sheet" -B "$web_build" --toolchain "$root/cmake/emscripten.cmake" &&
  cmake --build "$web_build" --target gl_sheet -j "$(nproc 2>/dev/null || echo 2)"; } >"$work/web-build.log" 2>&1 ||
  { cat "$work/web-build.log"; fail "web build"; }
cp "$sheet/index.html" "$web_build/index.html"

echo "test-webgl: drawing on Mesa"
runtime="$work/runtime"
mkdir -m 700 "$runtime"
SDL_VIDEODRIVER=offscreen XDG_RUNTIME_DIR="$runtime" "$native_build/tests/webgl/te_gl_sheet_native" "$work/native.rgb" ||
  fail "the native sheet did not draw"

echo "test-webgl: drawing in headless Chromium (WebGL 2 on SwiftShader)"
python3 "$sheet/serve.py" "$web_build" "$work/web.rgb" "$work/port" 180 2>"$work/server.log" &
server=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || fail "the sheet server did not start"
chromium --headless=new --no-sandbox --disable-gpu --use-gl=angle --use-angle=swiftshader --enable-unsafe-swiftshader \
  --disable-quic --no-first-run --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/profile" --enable-logging=stderr --v=0 "http://127.0.0.1:$(cat "$work/port")/index.html" \
  >"$work/chromium.log" 2>&1 &
browser=$!
wait "$server"
status=$?
server=""
stop_browser
if [ "$status" -ne 0 ] || [ ! -s "$work/web.rgb" ]; then
  cat "$work/server.log"
  grep -a 'CONSOLE' "$work/chromium.log" | head -20
  fail "no picture from the page"
fi
grep -q . "$work/server.log" && cat "$work/server.log"

echo "test-webgl: native (Mesa llvmpipe) against web (our GL subset on WebGL 2), per cell:"
python3 "$sheet/compare.py" "$work/native.rgb" "$work/web.rgb" --diff "$work/difference.rgb"
result=$?
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  cp "$work/native.rgb" "$work/web.rgb" "$work/difference.rgb" "$keep/"
  if command -v ffmpeg >/dev/null; then
    for picture in native web difference; do
      ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgb24 -s 640x480 -i "$keep/$picture.rgb" -vf vflip "$keep/$picture.png"
    done
  fi
  echo "test-webgl: pictures in $keep"
fi
[ "$result" -eq 0 ] || fail "the web build's picture differs from Mesa's (see above)"
echo "test-webgl: ok"
