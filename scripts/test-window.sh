#!/usr/bin/env bash
# The real window under a virtual X display: it opens at (0, 0) with the asked
# 640x480 outer size, shows the show, and Escape ends it with exit code 0.
# Run by ./test after the unit tests; needs Xvfb and xdotool (set-up installs them).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="$root/build/trance-energy"
[ -x "$exe" ] || { echo "test-window: $exe not built"; exit 1; }

display=":$((90 + RANDOM % 9))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

log="$(mktemp)"
# The dummy audio driver stands in for a sound card.
DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$exe" --windowed >"$log" 2>&1 &
show=$!

window=""
for _ in $(seq 300); do
  window="$(DISPLAY="$display" xdotool search --name "trance energy" 2>/dev/null | head -n 1)"
  [ -n "$window" ] && break
  sleep 0.1
done
failures=0
if [ -z "$window" ]; then
  echo "test-window: FAILED: no window appeared"; cat "$log"; kill $show 2>/dev/null; exit 1
fi
sleep 2  # let start-up reach the frame loop
geometry="$(DISPLAY="$display" xdotool getwindowgeometry "$window")"
echo "$geometry" | grep -q "Position: 0,0" || { echo "test-window: FAILED: window not at 0,0: $geometry"; failures=$((failures + 1)); }
echo "$geometry" | grep -q "Geometry: 640x480" || { echo "test-window: FAILED: window not 640x480: $geometry"; failures=$((failures + 1)); }

DISPLAY="$display" xdotool key --window "$window" Escape
code=""
for _ in $(seq 100); do
  if ! kill -0 $show 2>/dev/null; then wait $show; code=$?; break; fi
  sleep 0.1
done
if [ -z "$code" ]; then
  echo "test-window: FAILED: Escape did not end the show"; kill $show; failures=$((failures + 1))
elif [ "$code" != 0 ]; then
  echo "test-window: FAILED: exit code $code after Escape"; cat "$log"; failures=$((failures + 1))
fi
rm -f "$log"
echo "test-window: $((3 - failures)) passed, $failures failed"
[ $failures -eq 0 ]
