#!/usr/bin/env bash
# Measures the browser build in headless Chromium (WebGL 2 on SwiftShader):
# plays the whole show live with sound (about 3 minutes) and prints each
# scene switch with the show's clock against the song heard then (and that
# difference), the page's frames per second per scene, then the sizes of the
# files served.
#   scripts/measure-web.sh [BUILD_DIR]   (default build-web; builds it first)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
web="${1:-$root/build-web}"
"$root/scripts/build-web.sh" "$web" >/dev/null || exit 1

work="$(mktemp -d /tmp/te-web-measure.XXXXXX)"
source "$root/tests/web/page.sh"
cleanup() {
  web_page_cleanup
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' INT TERM

web_start_server "$web" || { echo "measure-web: the web server did not start"; exit 1; }
web_open_page show "$site/index.html?test&autostart" --autoplay-policy=no-user-gesture-required
echo "measure-web: playing the show in headless Chromium (about 3 minutes)" >&2
for _ in $(seq 480); do
  grep -q 'INFO:CONSOLE.*"show ended with exit code' "$work/show.log" && break
  sleep 0.5
done
web_console "$work/show.log" | grep -E '^(scene |stop |quit )' |
  awk '/song heard at/ { t = $5; h = $(NF - 1); printf "%s (clock - song heard: %+.3f s)\n", $0, t - h; next } { print }'
web_console "$work/show.log" | grep -E '^(fps: |loading: |show ended)'
web_console "$work/show.log" | grep '^status: ' | tail -n 1
for file in index.html trance-energy.js trance-energy.wasm; do
  printf '%-20s %9d bytes, %9d gzipped\n' "$file" "$(stat -c %s "$web/$file")" "$(gzip -9 -c "$web/$file" | wc -c)"
done
