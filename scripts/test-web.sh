#!/usr/bin/env bash
# The browser build in headless Chromium (WebGL 2 on SwiftShader, a real
# AudioContext), served from 127.0.0.1 by tests/web/serve.py, against the
# native build:
#   - the content: the page's digest of the generated textures and meshes is
#     the native build's, bit for bit
#   - captures: the page's capture mode (frame clock, offline music) at the
#     times of two scenes in each half of the show against the native
#     --capture of the same frames, within te_web_compare's tolerance, the
#     sound within 1 LSB
#   - live: 30 s of the show in real time with sound: the loading screen one
#     step per frame, the switch to scene 1 on order 4 when 26.64 s of the song
#     are heard by the AudioContext's clock, the show's clock reading the time
#     heard, that clock advancing, no sound lost, no error on the console
#   - a visitor: sound held back until a click, which starts the show; Escape
#     ends it and the page says so
# Prints the page's frames per second per scene and the size of the .wasm.
# No network: the page loads nothing from outside 127.0.0.1; the server and
# the browser are stopped and their folders removed at the end.
# Run by ./test; needs what scripts/setup.sh --tests installs.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="$root/build"
web="$root/build-web"
jobs="$(nproc 2>/dev/null || echo 2)"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

passed=0
failed=0
pass() { echo "test-web: ok: $1"; passed=$((passed + 1)); }
fail() { echo "test-web: FAILED: $1"; failed=$((failed + 1)); }

echo "test-web: building (the native show and comparison tool, the page)"
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
fi
cmake --build "$native" -j "$jobs" --target trance-energy te_web_compare >/dev/null || exit 1
"$root/scripts/build-web.sh" "$web" >/dev/null || { echo "test-web: the browser build failed"; exit 1; }
compare="$native/tests/web/te_web_compare"
echo "test-web: trance-energy.wasm $(stat -c %s "$web/trance-energy.wasm") bytes, trance-energy.js $(stat -c %s "$web/trance-energy.js") bytes, index.html $(stat -c %s "$web/index.html") bytes"

work="$(mktemp -d /tmp/te-web.XXXXXX)"
source "$root/tests/web/page.sh"
cleanup() {
  web_page_cleanup
  [ -n "${TE_WEB_KEEP:-}" ] && { echo "test-web: kept $work"; return; }
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' INT TERM

web_start_server "$web" || { echo "test-web: the web server did not start"; exit 1; }

# open_page NAME QUERY [CHROMIUM OPTIONS]: opens index.html?QUERY in a fresh
# headless browser, its log in $work/NAME.log, its profile in $work/profile-NAME.
open_page() {
  local name="$1" query="$2"
  shift 2
  web_open_page "$name" "$site/index.html?$query" "$@"
}
# wait_until SECONDS DONE: waits up to SECONDS for the shell command DONE to succeed.
wait_until() {
  local started=$SECONDS
  while [ $((SECONDS - started)) -lt "$1" ]; do
    eval "$2" && return 0
    sleep 0.5
  done
  return 1
}
# close_page NAME: ends the browser; the page's console lines go to $work/NAME.console.
close_page() {
  web_stop_browser
  web_console "$work/$1.log" >"$work/$1.console"
}
# page NAME QUERY SECONDS DONE: the page with sound allowed from the start,
# until DONE succeeds or SECONDS have passed.
page() {
  open_page "$1" "$2" --autoplay-policy=no-user-gesture-required
  wait_until "$3" "$4"
  close_page "$1"
}
logged() { grep -q "INFO:CONSOLE.*\"$2" "$work/$1.log"; }

# --- the content -----------------------------------------------------------------
SDL_VIDEODRIVER=offscreen XDG_RUNTIME_DIR="$work" "$native/trance-energy" --capture "$work/native-digest" --to 0 \
  --digest >"$work/native-digest.out" 2>/dev/null
native_digest="$(grep '^content digest: ' "$work/native-digest.out")"

# --- captures: the swarm and title scenes, the logo room and the greetings ---------
capture() {  # NAME FPS FROM TO SECONDS
  local name="$1" fps="$2" from="$3" to="$4"
  SDL_VIDEODRIVER=offscreen XDG_RUNTIME_DIR="$work" "$native/trance-energy" --capture "$work/$name-native" \
    --fps "$fps" --from "$from" --to "$to" 2>"$work/$name-native.log" >/dev/null
  page "$name" "capture=frames&fps=$fps&from=$from&to=$to&upload=/upload/$name" "$5" \
    "[ -e '$work/uploads/$name/exit-code' ]"
  local uploaded="$work/uploads/$name"
  if [ ! -e "$uploaded/exit-code" ]; then
    fail "capture $name: the page sent no capture within $5 s"; tail -n 5 "$work/$name.console"
    return
  fi
  if [ "$(cat "$uploaded/exit-code")" != 0 ]; then
    fail "capture $name: the page's capture ended with exit code $(cat "$uploaded/exit-code")"
    tail -n 5 "$work/$name.console"
    return
  fi
  if "$compare" capture "$work/$name-native" "$uploaded" >"$work/$name.compare"; then
    pass "capture $name ($from-$to s at $fps fps): $(tail -n 1 "$work/$name.compare"), $(grep '^audio.wav' "$work/$name.compare")"
  else
    cat "$work/$name.compare"; fail "capture $name ($from-$to s at $fps fps) differs"
  fi
  sed -n 's/^\(frame-[0-9]*\.png\): /  \1: /p' "$work/$name.compare"
  local page_digest
  page_digest="$(grep -m1 '^content digest: ' "$work/$name.console")"
  if [ -n "$native_digest" ] && [ "$page_digest" = "$native_digest" ]; then
    pass "capture $name: the page's $page_digest"
  else
    fail "capture $name: the page's '${page_digest:-no digest}' against the native '${native_digest:-none}'"
  fi
  grep '^capture: scene' "$work/$name.console" | sed 's/^/  page    /'
}
capture swarm-title 4 25 28 300
capture logo-greetings 2 145 148 600

# --- live ----------------------------------------------------------------------------
# Ends 2 s after the switch to scene 1 (about 27 s after the music starts), at
# 60 s at the latest.
page live "autostart" 60 \
  "grep -q 'INFO:CONSOLE.*\"scene 1 ' '$work/live.log' && sleep 2"
console="$work/live.console"
if grep -q '^content digest: ' "$console" && [ "$(grep -m1 '^content digest: ' "$console")" = "$native_digest" ]; then
  pass "live: the page's content digest is the native build's"
else
  fail "live: content digest '$(grep -m1 '^content digest: ' "$console")' against '$native_digest'"
fi
loading="$(grep -m1 '^loading: ' "$console")"
loading_frames="$(sed -n 's/^loading: \([0-9]*\) frames.*/\1/p' <<<"$loading")"
if [ -n "$loading_frames" ] && [ "$loading_frames" -ge 20 ]; then
  pass "live: the loading screen, one step per frame ($loading)"
else
  fail "live: the loading steps did not each get a frame (${loading:-no loading line})"
fi
switch="$(grep -m1 '^scene 1 ' "$console")"
heard="$(sed -n 's/^scene 1 TitleScene at [0-9.]* order 4 row [0-9]* (song heard at \([0-9.]*\) s)$/\1/p' <<<"$switch")"
# The first scene's frame rate on the page, for the latest the switch can come.
rate="$(sed -n 's/^fps: scene 0 SwarmScene: .*, \([0-9.]*\) per second$/\1/p' "$console")"
# Order 4 begins 4 x 293,760 frames into the song, at 26.645 s. The position
# read is that of the end of the 20 ms block heard, so the switch may lead by
# up to a block; it comes with the first frame after that, which (with the
# frames' uneven lengths) is allowed two frames.
if [ -n "$heard" ] && [ -n "$rate" ] &&
   awk -v h="$heard" -v r="$rate" 'BEGIN { exit !(h >= 26.625 && h <= 26.645 + 0.020 + 2 / r) }'; then
  pass "live: $switch, with frames at $rate per second"
else
  fail "live: the switch to the title scene: '${switch:-none}' at ${rate:-unknown} frames per second (order 4 heard at 26.645 s expected)"
fi
# The show's clock starts when the song is first heard, so at the switch it
# reads the time heard: behind by up to a frame or two (the first sound is
# noticed at the next frame), ahead by what the page's clock gains on the
# audio clock in 27 s (about 0.2 %, 0.04 s, in headless Chromium). Started
# with the music instead, it would lead by the sound's whole delay, 0.6 s.
at="$(sed -n 's/^scene 1 TitleScene at \([0-9.]*\) .*/\1/p' <<<"$switch")"
if [ -n "$at" ] && [ -n "$heard" ] && [ -n "$rate" ] &&
   awk -v t="$at" -v h="$heard" -v r="$rate" 'BEGIN { d = t - h; exit !(d >= -2 / r - 0.05 && d <= 0.15) }'; then
  pass "live: the show's clock keeps time with the song heard ($at s against $heard s)"
else
  fail "live: the show's clock at the switch reads ${at:-nothing} s, the song heard ${heard:-nothing} s"
fi
mapfile -t clock < <(sed -n 's/^status: audio context time \([0-9.]*\) s (running).*/\1/p' "$console")
if [ "${#clock[@]}" -ge 4 ] && awk -v a="${clock[0]}" -v b="${clock[-1]}" -v n="${#clock[@]}" \
     'BEGIN { exit !(b - a >= 0.8 * 5 * (n - 1) && b - a <= 1.2 * 5 * (n - 1)) }'; then
  pass "live: the AudioContext's time runs with the clock (${clock[0]} s to ${clock[-1]} s over $(( (${#clock[@]} - 1) * 5 )) s)"
else
  fail "live: the AudioContext's time: ${clock[*]:-no status lines}"
fi
# The song heard keeps its distance to the AudioContext's clock when no sound
# is lost (a page too late for the sound device would let it fall behind).
mapfile -t lag < <(sed -n 's/^status: audio context time \([0-9.]*\) s (running), song heard at \([0-9.]*\) s.*/\1 \2/p' "$console" |
                   awk '{ printf "%.3f\n", $1 - $2 }')
if [ "${#lag[@]}" -ge 4 ] && awk -v a="${lag[0]}" -v b="${lag[-1]}" 'BEGIN { d = b - a; exit !(d < 0.1 && d > -0.1) }'; then
  pass "live: no sound lost (the song heard ${lag[0]} s behind the context's clock at first, ${lag[-1]} s at the end)"
else
  fail "live: the song heard falls behind the context's clock: ${lag[*]:-no status lines} s"
fi
last_status="$(grep '^status: ' "$console" | tail -n 1)"
problems="$(grep -E 'Uncaught|GL_INVALID|WebGL: |TypeError|RuntimeError|Aborted' "$work/live.log" | head -n 5)"
if [ -n "$last_status" ] && grep -q ', 0 errors$' <<<"$last_status" && [ -z "$problems" ]; then
  pass "live: no error on the console"
else
  fail "live: errors on the console: ${last_status:-no status} ${problems}"
fi
grep '^fps: ' "$console" | sed 's/^/  /'
echo "  $last_status"

# --- a visitor: the click that starts the sound, and Escape ------------------------
# The browser's own rule for sound this time: nothing plays before the click.
devtools="$root/tests/web/devtools.py"
open_page visitor "" --remote-debugging-port=0 --window-size=800,700
if wait_until 60 "logged visitor 'ready: click to start'"; then
  before="$(python3 "$devtools" "$work/profile-visitor" eval 'Module.teAudio.context.state' | tr -d '"')"
  sleep 1
  if logged visitor 'scene 0 '; then
    fail "visitor: the show started before the click"
  elif python3 "$devtools" "$work/profile-visitor" click '#start' &&
       wait_until 30 "logged visitor 'scene 0 '"; then
    after="$(python3 "$devtools" "$work/profile-visitor" eval 'Module.teAudio.context.state' | tr -d '"')"
    sleep 3
    python3 "$devtools" "$work/profile-visitor" key Escape
    if wait_until 20 "logged visitor 'show ended with exit code 0'"; then
      said="$(python3 "$devtools" "$work/profile-visitor" eval "document.getElementById('message').textContent")"
      if [ "$before" = suspended ] && [ "$after" = running ] && grep -q 'ended' <<<"$said"; then
        pass "visitor: sound $before until the click, $after after it; Escape ends the show: $said"
      else
        fail "visitor: sound $before before the click, $after after it; the page says $said"
      fi
    else
      fail "visitor: Escape did not end the show"
    fi
  else
    fail "visitor: the click did not start the show"
  fi
else
  fail "visitor: the page never asked for the click"
fi
close_page visitor

echo "test-web: $passed passed, $failed failed"
[ $failed -eq 0 ]
