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
#   - a visitor: sound held back until a click, which starts the show, with
#     the last loading screen on the canvas meanwhile; Escape ends it and the
#     page says so and offers to play it again
#   - the page's words for what goes wrong: bad address parameters, a missing
#     or damaged .wasm, no WebGL 2, a lost WebGL context; a phone's viewport
#     (the picture fits its width and a tap starts it) and a short window
#     with "fullscreen" (the message line and the buttons stay on the page)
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

# The site: the build's three files, and two copies of the page whose .wasm
# is missing or damaged.
mkdir -p "$work/site/missing" "$work/site/damaged"
for file in index.html trance-energy.js trance-energy.wasm; do ln -s "$web/$file" "$work/site/$file"; done
for folder in missing damaged; do
  ln -s "$web/index.html" "$work/site/$folder/index.html"
  ln -s "$web/trance-energy.js" "$work/site/$folder/trance-energy.js"
done
head -c 4096 "$web/trance-energy.wasm" >"$work/site/damaged/trance-energy.wasm"
web_start_server "$work/site" || { echo "test-web: the web server did not start"; exit 1; }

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
  page "$name" "test&capture=frames&fps=$fps&from=$from&to=$to&upload=/upload/$name" "$5" \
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
page live "autostart&test" 60 \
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
# The show's clock starts when the song is first heard, so at the switch it
# reads the time heard: behind by up to a frame or two (the first sound is
# noticed at the next frame), ahead by what the page's clock gains on the
# audio clock in 27 s (about 0.2 %, 0.04 s, in headless Chromium). Started
# with the music instead, it would lead by the sound's whole delay, 0.6 s.
web_check_title_switch live "$console" "2 / r + 0.05"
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
# on_page NAME COMMAND ARGUMENT ...: devtools.py on the page NAME.
on_page() {
  local name="$1"
  shift
  python3 "$devtools" "$work/profile-$name" "$@"
}
# Brightness above 100 of 0-255 in the middle third of the canvas on a screenshot.
bright_pixels() {  # PNG LEFT TOP WIDTH HEIGHT
  ffmpeg -v error -i "$1" -vf "crop=$4:$(($5 / 3)):$2:$(($3 + $5 / 3))" -f rawvideo -pix_fmt gray - |
    python3 -c 'import sys; print(sum(1 for b in sys.stdin.buffer.read() if b > 100))'
}
message_js="document.getElementById('message').textContent"
# "autostart" where the browser holds the sound back: the page falls back to the click prompt.
open_page visitor "autostart&test" --remote-debugging-port=0 --window-size=800,700
if wait_until 60 "logged visitor 'ready: click to start'"; then
  before="$(on_page visitor eval 'Module.teAudio.context.state' | tr -d '"')"
  prompt="$(on_page visitor eval "document.getElementById('start').textContent")"
  # The last loading screen stays on the canvas under the prompt.
  read -r left top width height < <(on_page visitor eval "document.getElementById('start').style.visibility = 'hidden'" \
    screenshot "$work/prompt.png" eval "document.getElementById('start').style.visibility = ''" \
    eval "(function(){var r=document.getElementById('canvas').getBoundingClientRect();
           return [r.left,r.top,r.width,r.height].map(Math.round).join(' ');})()" | tail -n 1 | tr -d '"')
  bright="$(bright_pixels "$work/prompt.png" "$left" "$top" "$width" "$height")"
  if [ "${bright:-0}" -ge 100 ]; then
    pass "visitor: the last loading screen stays at the prompt ($bright bright pixels)"
  else
    fail "visitor: the canvas at the prompt is dark (${bright:-no} bright pixels)"
  fi
  if grep -q 'flashing lights' <<<"$prompt"; then
    pass "visitor: the prompt warns: $prompt"
  else
    fail "visitor: the prompt says nothing of flashing lights: $prompt"
  fi
  if logged visitor 'scene 0 '; then
    fail "visitor: the show started before the click"
  elif on_page visitor click '#start' && wait_until 30 "logged visitor 'scene 0 '"; then
    after="$(on_page visitor eval 'Module.teAudio.context.state' | tr -d '"')"
    on_page visitor key Escape
    if wait_until 20 "logged visitor 'show ended with exit code 0'"; then
      said="$(on_page visitor eval "$message_js")"
      offers="$(on_page visitor eval "[document.getElementById('again').hidden, document.getElementById('fullscreen').hidden].join()")"
      if [ "$before" = suspended ] && [ "$after" = running ] && grep -q 'ended' <<<"$said" &&
         [ "$offers" = '"false,true"' ]; then
        pass "visitor: autostart falls back to the prompt; sound $before until the click, $after after it; Escape ends the show: $said, and the page offers to play it again"
      else
        fail "visitor: sound $before before the click, $after after it; the page says $said (play again, full screen hidden: $offers)"
      fi
    else
      fail "visitor: Escape did not end the show"
    fi
  else
    fail "visitor: the click did not start the show"
  fi

  # Playing it again: the page again, asking to start at once (or for the click).
  again="$(on_page visitor eval 'window.teEndedPage = true' click '#again' \
    wait "!window.teEndedPage && /autostart/.test(location.search) && !!window.Module &&
    (Module.teStartRequested === true || document.getElementById('start').style.display === 'flex')" \
    eval 'location.search' | tail -n 1)"
  if grep -q 'autostart' <<<"$again"; then
    pass "visitor: Play it again loads the show again ($again)"
  else
    fail "visitor: Play it again did not start the show again"
  fi

  # --- what a visitor is told: every failure in words on the page ------------------
  check_words() {  # NAME QUERY PATTERN: the page at index.html?QUERY says PATTERN
    local said
    said="$(on_page visitor navigate "$site/$2" wait "document.getElementById('message').textContent.length > 30" \
            eval "$message_js" | tail -n 1)"
    if grep -qE "$3" <<<"$said"; then
      pass "page: $1: $said"
    else
      fail "page: $1: the page says '$said', not /$3/"
    fi
  }
  accepted='may carry: size=WIDTHxHEIGHT'
  check_words "?size=abc" "index.html?size=abc" "size.* takes WIDTHxHEIGHT.*'abc'.*$accepted"
  check_words "?size=99999x99999" "index.html?size=99999x99999" "above the largest size.*$accepted"
  check_words "?size=" "index.html?size=" "size.* needs a value.*$accepted"
  check_words "?fps=abc" "index.html?fps=abc" "does not take: .*fps.*$accepted"
  check_words "?foo=bar" "index.html?foo=bar" "does not take: .*foo.*$accepted"
  check_words "a missing .wasm" "missing/index.html" "trance-energy.wasm\) is missing or damaged"
  check_words "a damaged .wasm" "damaged/index.html" "trance-energy.wasm\) is missing or damaged"

  said="$(on_page visitor scripts off navigate "$site/index.html" \
    eval "document.getElementById('noscript') ? document.body.innerText : ''" scripts on | tail -n 1)"
  if grep -q 'turn JavaScript on' <<<"$said"; then
    pass "page: JavaScript off: $(grep -o 'This show[^"]*' <<<"$said" | head -n 1)"
  else
    fail "page: with JavaScript off the page says '$said'"
  fi

  # A short, wide window with "fullscreen": the picture as large as fits with
  # the message line and the Full screen button below it, inside the window.
  layout="$(on_page visitor viewport 1280x577 navigate "$site/index.html?fullscreen&test" \
    wait "document.getElementById('start').style.display === 'flex'" \
    eval "(function(){var c=document.getElementById('canvas').getBoundingClientRect(),
           b=document.getElementById('fullscreen').getBoundingClientRect(),
           m=document.getElementById('message').getBoundingClientRect();
           return [Math.round(c.width), Math.round(c.height), Math.round(m.bottom), Math.round(b.bottom),
                   innerHeight, m.height > 0 && b.height > 0].join(' ');})()" | tail -n 1 | tr -d '"')"
  read -r pw ph mb bb vh shown <<<"$layout"
  if [ "${shown:-}" = true ] && [ "$pw" -gt 640 ] && [ "$bb" -le "$vh" ] && [ "$mb" -le "$vh" ] &&
     [ $((pw * 3)) -eq $((ph * 4)) ]; then
    pass "page: ?fullscreen in a 1280x577 window: a ${pw}x${ph} picture, the message and Full screen above ${vh} px"
  else
    fail "page: ?fullscreen in a 1280x577 window: picture, message bottom, button bottom, height, shown: ${layout:-nothing}"
  fi
else
  fail "visitor: the page never asked for the click"
fi
close_page visitor

# --- a phone: the picture fits the width, a tap starts it; a lost context -------------
web_open_page phone about:blank --remote-debugging-port=0
wait_until 10 "[ -s '$work/profile-phone/DevToolsActivePort' ]"
phone="$(on_page phone phone 390x844 navigate "$site/index.html?test" \
  wait "document.getElementById('start').style.display === 'flex'" \
  eval "(function(){var r=document.getElementById('canvas').getBoundingClientRect();
         return [r.left, r.right, r.width, r.height, innerWidth].map(Math.round).join(' ');})()" \
  tap '#start' wait 'Module.teStartRequested === true && !!Module.teAudio.ring' \
  eval 'Module.teAudio.context.state' \
  eval "document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context').loseContext()" \
  wait "!document.getElementById('again').hidden" eval "$message_js")"
read -r cl cr cw ch vw < <(sed -n 1p <<<"$phone" | tr -d '"')
state="$(sed -n 2p <<<"$phone" | tr -d '"')"
lost="$(sed -n 4p <<<"$phone")"
if [ -n "${vw:-}" ] && [ "$cl" -ge 0 ] && [ "$cr" -le "$vw" ] && [ "$cw" -ge $((vw - 2)) ] &&
   [ $((cw * 3 - ch * 4)) -le 4 ] && [ $((cw * 3 - ch * 4)) -ge -4 ] && [ "$state" = running ]; then
  pass "phone (390x844): the picture ${cw}x${ch} from x=$cl to $cr; a tap starts the show with its sound ($state)"
else
  fail "phone (390x844): canvas left, right, width, height, viewport: '${cl:-} ${cr:-} ${cw:-} ${ch:-} ${vw:-}', sound ${state:-none}"
fi
if grep -q 'WebGL context was lost' <<<"$lost" && wait_until 10 "logged phone 'show ended with exit code'"; then
  pass "page: a lost WebGL context ends the show and says so: $lost"
else
  fail "page: after a lost WebGL context the page says '${lost:-nothing}'"
fi
close_page phone

# --- a browser without WebGL 2 --------------------------------------------------------
open_page nowebgl "test" --remote-debugging-port=0 --disable-webgl2
wait_until 10 "[ -s '$work/profile-nowebgl/DevToolsActivePort' ]"
said="$(on_page nowebgl wait "document.getElementById('message').textContent.length > 30" eval "$message_js" | tail -n 1)"
if grep -q 'WebGL 2' <<<"$said"; then
  pass "page: no WebGL 2: $said"
else
  fail "page: without WebGL 2 the page says '$said'"
fi
close_page nowebgl

echo "test-web: $passed passed, $failed failed"
[ $failed -eq 0 ]
