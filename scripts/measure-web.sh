#!/usr/bin/env bash
# Measures the browser build in headless Chromium (WebGL 2 on SwiftShader):
# plays the whole show live with sound (about 3 minutes) and prints the
# page's frames per second per scene, then the sizes of the files served.
#   scripts/measure-web.sh [BUILD_DIR]   (default build-web; builds it first)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
web="${1:-$root/build-web}"
"$root/scripts/build-web.sh" "$web" >/dev/null || exit 1

work="$(mktemp -d /tmp/te-web-measure.XXXXXX)"
server=""
browser=""
cleanup() {
  [ -n "$browser" ] && kill -TERM -- "-$browser" 2>/dev/null && wait "$browser" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' INT TERM

python3 "$root/tests/web/serve.py" "$web" "$work/uploads" "$work/port" &
server=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { echo "measure-web: the web server did not start"; exit 1; }

XDG_RUNTIME_DIR="$work" setsid chromium --headless=new --no-sandbox --disable-gpu --use-gl=angle \
  --use-angle=swiftshader --enable-unsafe-swiftshader --autoplay-policy=no-user-gesture-required --disable-quic \
  --no-first-run --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/profile" --enable-logging=stderr --v=0 \
  "http://127.0.0.1:$(cat "$work/port")/index.html?autostart" >/dev/null 2>"$work/show.log" &
browser=$!
echo "measure-web: playing the show in headless Chromium (about 3 minutes)" >&2
for _ in $(seq 480); do
  grep -q 'INFO:CONSOLE.*"show ended with exit code' "$work/show.log" && break
  sleep 0.5
done
sed -n 's/^\[[^]]*:CONSOLE[^]]*\] "\(fps: .*\|loading: .*\|show ended.*\)", source: .*/\1/p' "$work/show.log"
sed -n 's/^\[[^]]*:CONSOLE[^]]*\] "\(status: .*\)", source: .*/\1/p' "$work/show.log" | tail -n 1
for file in index.html trance-energy.js trance-energy.wasm; do
  printf '%-20s %9d bytes, %9d gzipped\n' "$file" "$(stat -c %s "$web/$file")" "$(gzip -9 -c "$web/$file" | wc -c)"
done
