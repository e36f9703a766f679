#!/usr/bin/env bash
# The real window under a virtual X display: it opens at (0, 0) with the asked
# 640x480 outer size, shows the show, and Escape ends it with exit code 0.
# Then --size gives a window of that size, and --desktop covers a 16:9 screen
# at its own resolution with the 4:3 picture between black bars.
# Run by ./test after the unit tests; needs Xvfb, xdotool and ffmpeg (set-up installs them).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="$root/build/trance-energy"
[ -x "$exe" ] || { echo "test-window: $exe not built"; exit 1; }

servers=()
scratch="$(mktemp -d)"
trap 'for s in "${servers[@]}"; do kill "$s" 2>/dev/null; wait "$s" 2>/dev/null; done; rm -rf "$scratch"' EXIT

# wait_until SECONDS COMMAND...: true as soon as COMMAND succeeds, false when
# it has not within SECONDS.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# start_display SIZE: a fresh virtual screen of SIZE (WxH); sets $display.
# Xvfb picks a free display number itself and writes it to the pipe once it
# accepts clients, so nothing is guessed and nothing waits longer than needed.
start_display() {
  local pipe="$scratch/display" number=""
  mkfifo "$pipe"
  # -noreset: by default the server resets when its last client leaves, and a
  # show started during that reset finds no display.
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$pipe" >/dev/null 2>&1 &
  servers+=($!)
  read -r -t 30 number <"$pipe"
  rm -f "$pipe"
  if [ -z "$number" ]; then echo "test-window: FAILED: Xvfb did not start"; exit 1; fi
  display=":$number"
}
checks=0
failures=0
fail() { echo "test-window: FAILED: $*"; failures=$((failures + 1)); }

# run_show ARGS...: starts the show on $display, waits for its window ($window)
# and for the first frame tick (the timeline's first line); the show's pid is
# $show, its output in $log.
run_show() {
  log="$scratch/show.log"
  # The dummy audio driver stands in for a sound card.
  DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$exe" --timeline "$@" >"$log" 2>&1 &
  show=$!
  window="$(DISPLAY="$display" timeout 30 xdotool search --sync --name "trance energy" 2>/dev/null | head -n 1)"
  if [ -z "$window" ]; then
    echo "test-window: FAILED: no window appeared for $*"; cat "$log"; kill $show 2>/dev/null; exit 1
  fi
  if ! wait_until 60 grep -q '^scene 0 ' "$log"; then
    echo "test-window: FAILED: the show did not reach its first frame for $*"; cat "$log"; kill $show 2>/dev/null
    exit 1
  fi
}
# expect_geometry X,Y WxH
expect_geometry() {
  local geometry
  geometry="$(DISPLAY="$display" xdotool getwindowgeometry "$window")"
  checks=$((checks + 2))
  echo "$geometry" | grep -q "Position: $1 " || fail "window not at $1: $geometry"
  echo "$geometry" | grep -q "Geometry: $2\$" || fail "window not $2: $geometry"
}

# Escape must end the show with exit code 0.
end_with_escape() {
  local code=""
  DISPLAY="$display" xdotool key --window "$window" Escape
  if wait_until 10 eval '! kill -0 $show 2>/dev/null'; then
    wait $show
    code=$?
  fi
  checks=$((checks + 1))
  if [ -z "$code" ]; then
    fail "Escape did not end the show"; kill $show
  elif [ "$code" != 0 ]; then
    fail "exit code $code after Escape"; cat "$log"
  fi
}

# lit_bytes X Y W H: the number of non-zero bytes of that part of the screen.
lit_bytes() {
  ffmpeg -loglevel error -f x11grab -video_size "$(DISPLAY="$display" xdotool getdisplaygeometry | tr ' ' x)" \
    -i "$display" -frames:v 1 -vf "crop=$3:$4:$1:$2" -f rawvideo -pix_fmt rgb24 - | tr -d '\000' | wc -c
}

start_display 1024x768
run_show --windowed
expect_geometry 0,0 640x480
end_with_escape

run_show --windowed --size 800x600
expect_geometry 0,0 800x600
end_with_escape

# A 16:9 screen: the picture is the middle 960x720, the bars 160 columns each.
start_display 1280x720
run_show --desktop
expect_geometry 0,0 1280x720
checks=$((checks + 2))
[ "$(lit_bytes 0 0 160 720)" = 0 ] || fail "the left bar is not black"
[ "$(lit_bytes 1120 0 160 720)" = 0 ] || fail "the right bar is not black"
end_with_escape

echo "test-window: $((checks - failures)) passed, $failures failed"
[ $failures -eq 0 ]
