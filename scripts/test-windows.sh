#!/usr/bin/env bash
# The Windows build, cross-built with mingw-w64 and run under Wine on a virtual
# X display, against the Linux build:
#   - the import table: only DLLs every Windows has, no C++ runtime beside it
#   - the platform-neutral unit tests as Windows programs
#   - --dump-assets bit for bit, a directory capture of three scenes within the
#     golden-frame tolerance (sound within 1 LSB), xmrender's WAVs within 1 LSB
#   - the live show: its 640x480 window at the top-left corner, the loading
#     screen, the title scene on order 4 about 26.6 s in, Escape with exit
#     code 0; full screen on a display that refuses the mode; the start-up
#     question; and without a sound device the "Sound Init Error!" box
#     (dismissed here) and exit code 1
# One fresh Wine prefix, one Xvfb and one PulseAudio null sink per run, in a
# temporary folder; all are stopped and removed at the end.
# Run by ./test; needs what scripts/setup.sh installs.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
linux="$root/build"
windows="$root/build-windows"
jobs="$(nproc 2>/dev/null || echo 2)"

passed=0
failed=0
pass() { echo "test-windows: ok: $1"; passed=$((passed + 1)); }
fail() { echo "test-windows: FAILED: $1"; failed=$((failed + 1)); }

echo "test-windows: building (Linux tools and the Windows programs)"
if [ ! -f "$linux/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$linux" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
fi
cmake --build "$linux" -j "$jobs" --target trance-energy xmrender te_compare_outputs >/dev/null || exit 1
"$root/scripts/build-windows.sh" "$windows" te_tests >/dev/null || { echo "test-windows: the cross build failed"; exit 1; }
compare="$linux/tests/windows/te_compare_outputs"
exe="$windows/trance-energy.exe"

work="$(mktemp -d /tmp/te-windows.XXXXXX)"
xvfb=""
pulse=""
cleanup() {
  WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1
  [ -n "$pulse" ] && kill "$pulse" 2>/dev/null && wait "$pulse" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' INT TERM

# --- the import table --------------------------------------------------------
# The DLLs of every Windows: the system, GL, GLU, winmm and the C runtime.
allowed='^(kernel32|user32|gdi32|opengl32|glu32|winmm|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$'
for program in trance-energy xmrender; do
  dlls="$(x86_64-w64-mingw32-objdump -p "$windows/$program.exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort)"
  foreign="$(grep -Ev "$allowed" <<<"$dlls")"
  echo "test-windows: $program.exe ($(stat -c %s "$windows/$program.exe") bytes) imports: $(tr '\n' ' ' <<<"$dlls")"
  if [ -z "$dlls" ] || [ -n "$foreign" ]; then fail "$program.exe needs $(tr '\n' ' ' <<<"$foreign")"; else pass "$program.exe imports only system DLLs"; fi
done
# The show is a program for the desktop (no console window of its own), xmrender one for the console.
subsystem() { x86_64-w64-mingw32-objdump -p "$windows/$1.exe" | sed -n 's/^Subsystem\s*\([0-9a-f]*\).*/\1/p'; }
[ "$(subsystem trance-energy)" = 00000002 ] && pass "trance-energy.exe is a desktop program" || fail "trance-energy.exe is not a desktop (GUI) program"
[ "$(subsystem xmrender)" = 00000003 ] && pass "xmrender.exe is a console program" || fail "xmrender.exe is not a console program"

# --- the environment: display, Wine prefix, sound ----------------------------
for n in $(seq 100 199); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }; done
# -noreset: no server reset (and refused connections) when the last client leaves.
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# Wine never offers to install its .NET and HTML runtimes into a new prefix.
export WINEPREFIX="$work/prefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
# Sound: a PulseAudio server with a null sink in a private runtime folder,
# which consumes in real time (ALSA's null device runs several times faster
# under Wine, and the live show's timing follows the sound).
mkdir -p "$work/home" "$work/run" "$work/silent"
chmod 700 "$work/run" "$work/silent"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
printf 'load-module module-native-protocol-unix\nload-module module-null-sink sink_name=silence\nset-default-sink silence\n' >"$work/null.pa"
pulseaudio -n -F "$work/null.pa" --daemonize=no --exit-idle-time=-1 --log-target=file:"$work/pulse.log" >/dev/null 2>&1 &
pulse=$!
started=$(date +%s)
wineboot -i >/dev/null 2>&1
# One server for every program of the run (it would start again for each).
wineserver -w
wineserver -p
# Wine's services and desktop start with the first program and outlive it:
# started here, none of them holds a test's output open (ctest would wait).
# Wine draws the window frame itself, so the X window is the whole Windows window.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
echo "test-windows: Wine prefix ready in $(($(date +%s) - started)) s"

# --- unit tests under Wine -----------------------------------------------------
if ctest --test-dir "$windows" --output-on-failure -j "$jobs" >"$work/ctest.log" 2>&1; then
  pass "unit tests under Wine ($(grep -c 'Test *#' "$work/ctest.log") programs)"
else
  cat "$work/ctest.log"; fail "unit tests under Wine"
fi

# --- generated content ----------------------------------------------------------
"$linux/trance-energy" --dump-assets "$work/assets-linux" >/dev/null
timeout 120 wine "$exe" --dump-assets "$work/assets-windows" >/dev/null 2>&1
if "$compare" assets "$work/assets-linux" "$work/assets-windows" >"$work/assets.log"; then
  pass "--dump-assets: the same textures, meshes, module and logo"
else
  grep -v ' same$' "$work/assets.log"; fail "--dump-assets differs"
fi

# --- directory captures: the swarm and title scenes, then the greetings ---------
capture() {  # NAME FPS FROM TO
  SDL_VIDEODRIVER=offscreen "$linux/trance-energy" --capture "$work/$1-linux" --fps "$2" --from "$3" --to "$4" \
    2>"$work/$1-linux.log"
  timeout 600 wine "$exe" --capture "$work/$1-windows" --fps "$2" --from "$3" --to "$4" 2>"$work/$1-windows.log"
  if "$compare" capture "$work/$1-linux" "$work/$1-windows" >"$work/$1.log"; then
    pass "capture $1 ($3-$4 s at $2 fps): $(tail -n 1 "$work/$1.log"), $(grep audio.wav "$work/$1.log" | sed 's/^ *//')"
  else
    cat "$work/$1.log"; fail "capture $1 ($3-$4 s at $2 fps) differs"
  fi
  grep -h 'capture: scene' "$work/$1-linux.log" | sed 's/^/  linux  /'
  grep -h 'capture: scene' "$work/$1-windows.log" | sed 's/^/  wine   /'
}
capture swarm-title 10 25 28
capture greetings 2 147 151

# --- xmrender ---------------------------------------------------------------------
for module in "$root"/tests/music/modules/*.xm "$work/assets-linux/module.xm"; do
  name="$(basename "$module" .xm)"
  "$linux/xmrender" "$module" "$work/$name-linux.wav" --seconds 30 >/dev/null 2>&1
  timeout 300 wine "$windows/xmrender.exe" "$module" "$work/$name-windows.wav" --seconds 30 >/dev/null 2>&1
  if "$compare" wav "$work/$name-linux.wav" "$work/$name-windows.wav" >"$work/$name.log"; then
    pass "xmrender $name.xm: $(sed 's/^ *//' "$work/$name.log")"
  else
    cat "$work/$name.log"; fail "xmrender $name.xm"
  fi
done

# --- the live show ------------------------------------------------------------------
# Waits up to $2 tenths of a second for a window whose name matches $1; prints its id.
wait_window() {
  local id=""
  for _ in $(seq "$2"); do
    id="$(xdotool search --name "$1" 2>/dev/null | head -n 1)"
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}
# Waits up to $2 tenths of a second for process $1 (started here) to end and
# sets code to its exit code; ends it after that ("none").
wait_exit() {
  for _ in $(seq "$2"); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      code=$?
      return
    fi
    sleep 0.1
  done
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  code="none"
}
geometry() { xdotool getwindowgeometry "$1" | tr '\n' ' '; }

# Windowed, with the screen recorded from before the window opens until the
# first scene is drawn, and the sound recorded from the null sink. Wine's
# sound threads run at normal priority: on a busy machine its output underruns
# and the song falls behind the clock, so the scene timing is checked against
# what was heard. The renderer keeps to one thread to leave them room.
mkdir -p "$work/grab"
ffmpeg -loglevel error -f x11grab -draw_mouse 0 -framerate 30 -video_size 640x480 -i "$DISPLAY+0,0" \
  "$work/grab/frame-%04d.png" &
recorder=$!
parec -d silence.monitor --format=s16le --rate=44100 --channels=2 --raw --latency-msec=20 "$work/heard.raw" &
listener=$!
LP_NUM_THREADS=1 wine "$exe" --windowed --timeline >"$work/live.out" 2>"$work/live.err" &
show=$!
window="$(wait_window 'trance energy' 600)"
for _ in $(seq 600); do grep -q '^scene 0' "$work/live.out" && break; sleep 0.1; done
kill -INT $recorder 2>/dev/null; wait $recorder 2>/dev/null
if [ -z "$window" ]; then
  fail "live: no window appeared"; cat "$work/live.err"
else
  where="$(geometry "$window")"
  if grep -q "Position: 0,0 " <<<"$where" && grep -q "Geometry: 640x480" <<<"$where"; then
    pass "live: a 640x480 window at the top-left corner"
  else
    fail "live: window geometry $where"
  fi
  # The client area inside Wine's frame (a 3-pixel border and a 19-pixel caption).
  loading=0
  for frame in "$work"/grab/frame-*.png; do
    "$compare" loading "$frame" 3 22 634 455 >/dev/null && loading=$((loading + 1))
  done
  [ $loading -gt 0 ] && pass "live: the loading screen ($loading recorded frames)" || fail "live: no recorded frame shows the loading screen"
  # The title scene comes when order 4 is heard: 4 x 293,760 frames at 44,100 Hz, 26.645 s.
  for _ in $(seq 1800); do grep -q '^scene 1 ' "$work/live.out" && break; sleep 0.05; done
  heardFrames=$(($(stat -c %s "$work/heard.raw") / 4))
  switch="$(tr -d '\r' <"$work/live.out" | grep '^scene 1 ')"
  seconds="$(sed -n 's/^scene 1 TitleScene at \([0-9.]*\) order 4 row [0-9]*$/\1/p' <<<"$switch")"
  heard="$("$compare" heard "$work/heard.raw" "$heardFrames" "$work/module-linux.wav")"
  song="$(sed -n 's/^heard: song at \([0-9.]*\) s.*/\1/p' <<<"$heard")"
  # On the show's clock never before 26.64 s; in the heard song within a
  # 20 ms block, the poll of the sound device and this script's poll.
  if [ -n "$seconds" ] && [ -n "$song" ] &&
     awk -v s="$seconds" -v h="$song" 'BEGIN { exit !(s >= 26.5 && h >= 26.3 && h <= 27.2) }'; then
    pass "live: $switch, with 26.64 s of the song expected and $song s heard"
  else
    fail "live: the switch to the title scene: '${switch:-none}'; ${heard:-nothing heard} (order 4 at 26.64 s expected)"
  fi
  xdotool key --window "$window" Escape 2>/dev/null
fi
wait_exit $show 300
[ "$code" = 0 ] && pass "live: Escape ends the show with exit code 0" || fail "live: exit code $code after Escape"
kill $listener 2>/dev/null
wait $listener 2>/dev/null

# Full screen on a display that refuses 640x480x32 (Xvfb): the same 640x480
# window, without a frame, and the display as it was.
before="$(xdotool getdisplaygeometry)"
LP_NUM_THREADS=1 wine "$exe" --fullscreen >/dev/null 2>"$work/full.err" &
show=$!
window="$(wait_window 'trance energy' 600)"
if [ -z "$window" ]; then
  fail "full screen: no window appeared"
  wait_exit $show 1
else
  sleep 2
  where="$(geometry "$window")"
  xdotool key --window "$window" Escape 2>/dev/null
  wait_exit $show 300
  if grep -q "Position: 0,0 " <<<"$where" && grep -q "Geometry: 640x480" <<<"$where" && [ "$code" = 0 ] &&
     [ "$(xdotool getdisplaygeometry)" = "$before" ]; then
    pass "full screen: a 640x480 pop-up at the top-left corner, Escape, exit code 0, display $before"
  else
    fail "full screen: $where, exit code $code, display $(xdotool getdisplaygeometry) (was $before)"
  fi
fi

# The start-up question: No gives the framed window (its caption bar, drawn
# in the caption colour, is on top), Yes the frameless full-screen one.
pixel() {  # X Y: the screen's R G B there
  ffmpeg -loglevel error -f x11grab -video_size 1x1 -i "$DISPLAY+$1,$2" -frames:v 1 -f rawvideo -pix_fmt rgb24 - |
    od -An -tu1 | xargs
}
for answer in n:framed Return:frameless; do
  key="${answer%%:*}" expected="${answer##*:}"
  LP_NUM_THREADS=1 wine "$exe" >/dev/null 2>"$work/question.err" &
  show=$!
  box="$(wait_window '^Tot Ecranul$' 600)"
  if [ -z "$box" ]; then
    fail "question: no \"Tot Ecranul\" box"
    wait_exit $show 1
    continue
  fi
  xdotool key --window "$box" "$key" 2>/dev/null
  window="$(wait_window 'trance energy' 600)"
  sleep 2
  read -r red _ blue <<<"$(pixel 500 8)"
  framed=frameless
  [ -n "$blue" ] && [ $((blue - red)) -gt 100 ] && framed=framed
  [ -n "$window" ] && xdotool key --window "$window" Escape 2>/dev/null
  wait_exit $show 300
  if [ -n "$window" ] && [ "$framed" = "$expected" ] && [ "$code" = 0 ]; then
    pass "question: answering $key gives the $expected window, Escape, exit code 0"
  else
    fail "question: answering $key: window '${window:-none}', $framed, exit code $code"
  fi
done

# No sound device: no PulseAudio server to reach and no ALSA card.
HOME="$work/silent" XDG_RUNTIME_DIR="$work/silent" PULSE_SERVER="unix:$work/silent/none" \
  wine "$exe" --windowed >/dev/null 2>"$work/silent.err" &
show=$!
box="$(wait_window '^Error$' 600)"
if [ -z "$box" ]; then
  fail "no sound: no error box"
  wait_exit $show 1
else
  # Dismissed here: a box must never hold up a headless run.
  xdotool key --window "$box" Return 2>/dev/null
  wait_exit $show 300
  if grep -q '^Error: Sound Init Error!' "$work/silent.err" && [ "$code" = 1 ]; then
    pass "no sound: the \"Sound Init Error!\" box, exit code 1"
  else
    fail "no sound: exit code $code, stderr: $(grep -v '^ALSA' "$work/silent.err" | head -n 3)"
  fi
fi

echo "test-windows: $passed passed, $failed failed"
[ $failed -eq 0 ]
