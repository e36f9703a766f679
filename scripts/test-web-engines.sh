#!/usr/bin/env bash
# The browser build in the two engines besides Chromium (which test-web.sh
# drives): Firefox ESR and WebKitGTK's MiniBrowser, each on a virtual display
# (Xvfb; WebGL 2 on Mesa's llvmpipe, which headless Firefox lacks) with its
# sound going to a PulseAudio null sink, which plays in real time. Each
# engine loads the page with "test", shows the click prompt, starts on a
# click (Firefox: an X click by xdotool, its console read from its output;
# WebKit: through WebKitWebDriver and tests/web/webdriver.py) and must:
#   - build the content that the native build builds (the same digest)
#   - start with the sound running after the click
#   - switch to scene 1 on order 4 when 26.645 s of the song are heard, with
#     the show's clock within 0.15 s of the song heard
#   - print no error on the console
# WebKit's page also asks for "autostart": WebKit keeps the sound suspended
# until a click, so the page must fall back to the click prompt.
# Prints each engine's frames per second per scene.
#   scripts/test-web-engines.sh          the test (run by ./test)
#   scripts/test-web-engines.sh --whole  each engine plays the whole show
#                                        instead (a measurement: every switch)
# No network: the page loads nothing from outside 127.0.0.1; Firefox's own
# services are pointed at a closed port. Every process started here is
# stopped, and its folder removed, at the end.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="$root/build"
web="$root/build-web"
jobs="$(nproc 2>/dev/null || echo 2)"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
until_line="scene 1 "
seconds=90
if [ "${1:-}" = --whole ]; then
  until_line="show ended"
  seconds=400
fi

passed=0
failed=0
pass() { echo "test-web-engines: ok: $1"; passed=$((passed + 1)); }
fail() { echo "test-web-engines: FAILED: $1"; failed=$((failed + 1)); }

echo "test-web-engines: building (the native show, the page)"
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
fi
cmake --build "$native" -j "$jobs" --target trance-energy >/dev/null || exit 1
"$root/scripts/build-web.sh" "$web" >/dev/null || { echo "test-web-engines: the browser build failed"; exit 1; }

work="$(mktemp -d /tmp/te-web-engines.XXXXXX)"
source "$root/tests/web/page.sh"
xvfb=""
pulse=""
engine=""
stop() {  # PID: ends the process group PID leads
  [ -n "$1" ] && kill -TERM -- "-$1" 2>/dev/null && wait "$1" 2>/dev/null
}
cleanup() {
  stop "$engine"
  web_page_cleanup
  [ -n "$pulse" ] && kill "$pulse" 2>/dev/null && wait "$pulse" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  [ -n "${TE_WEB_KEEP:-}" ] && { echo "test-web-engines: kept $work"; return; }
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' INT TERM

# wait_until SECONDS DONE: waits up to SECONDS for the shell command DONE to succeed.
wait_until() {
  local started=$SECONDS
  while [ $((SECONDS - started)) -lt "$1" ]; do
    eval "$2" && return 0
    sleep 0.2
  done
  return 1
}

SDL_VIDEODRIVER=offscreen XDG_RUNTIME_DIR="$work" "$native/trance-energy" --capture "$work/native-digest" --to 0 \
  --digest >"$work/native-digest.out" 2>/dev/null
native_digest="$(grep '^content digest: ' "$work/native-digest.out")"

web_start_server "$web" || { echo "test-web-engines: the web server did not start"; exit 1; }

# The display: Xvfb takes a free display number and writes it to the file.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
wait_until 20 "[ -s '$work/display' ]" || { echo "test-web-engines: Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"

# The sound: a PulseAudio server with a null sink in a private runtime folder.
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
printf 'load-module module-native-protocol-unix\nload-module module-null-sink sink_name=silence\nset-default-sink silence\n' \
  >"$work/null.pa"
pulseaudio -n -F "$work/null.pa" --daemonize=no --exit-idle-time=-1 --log-target=file:"$work/pulse.log" \
  >/dev/null 2>&1 &
pulse=$!
wait_until 20 "[ -S '$work/run/pulse/native' ]" || { echo "test-web-engines: PulseAudio did not start"; exit 1; }

# check NAME LINES: the checks on what the engine's page printed.
check() {
  local name="$1" lines="$2"
  local digest before after
  digest="$(grep -m1 '^content digest: ' "$lines")"
  if [ -n "$native_digest" ] && [ "$digest" = "$native_digest" ]; then
    pass "$name: the page's $digest, as the native build's"
  else
    fail "$name: content digest '${digest:-none}' against the native '${native_digest:-none}'"
  fi
  before="$(sed -n 's/^context before click: //p' "$lines")"
  after="$(sed -n 's/^context after click: //p' "$lines")"
  if grep -q '^started by a click$' "$lines" && [ "$after" = running ]; then
    pass "$name: started by a click (sound $before before it, $after after)"
  else
    fail "$name: the click did not start the show with its sound (sound ${before:-unknown} before, ${after:-unknown} after)"
  fi
  web_check_title_switch "$name" "$lines" 0.15
  local last errors
  last="$(grep '^status: ' "$lines" | tail -n 1)"
  errors="$(grep -E '^error: ' "$lines" | head -n 5)"
  if [ -n "$last" ] && grep -q ', 0 errors$' <<<"$last" && [ -z "$errors" ]; then
    pass "$name: no error on the console"
  else
    fail "$name: errors on the console: ${last:-no status line} $errors"
  fi
  grep -E '^(scene [0-9]+ |music stop|quit )' "$lines" | sed 's/^/  /'
  grep '^fps: ' "$lines" | sed 's/^/  /'
}

driver="$root/tests/web/webdriver.py"

# --- Firefox ESR ---------------------------------------------------------------------
# Sound waits for a click, as by default; Firefox's own
# services (updates, remote settings, safe browsing) go to a closed port.
mkdir -p "$work/firefox"
cat >"$work/firefox/user.js" <<'PREFS'
user_pref("devtools.console.stdout.content", true);
user_pref("media.autoplay.default", 1);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.disabledForTesting", true);
user_pref("app.normandy.enabled", false);
user_pref("browser.safebrowsing.update.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("network.proxy.type", 1);
user_pref("network.proxy.http", "127.0.0.1");
user_pref("network.proxy.http_port", 9);
user_pref("network.proxy.ssl", "127.0.0.1");
user_pref("network.proxy.ssl_port", 9);
PREFS
# Kiosk: the page fills the window at the display's top left, so the middle
# of the window is on the picture, where xdotool clicks (an X server's click).
setsid firefox-esr --profile "$work/firefox" --no-remote --kiosk "$site/index.html?test" \
  >"$work/firefox.out" 2>"$work/firefox.err" &
engine=$!
firefox_console() {
  sed -n -e 's/^console\.\(log\|warn\): "\(.*\)"$/\2/p' -e 's/^console\.error: "\(.*\)"$/error: \1/p' \
    "$work/firefox.out" 2>/dev/null
}
if wait_until 120 "firefox_console | grep -q '^ready: click to start$'"; then
  read -r width height < <(xdotool search --onlyvisible --class firefox getwindowgeometry 2>/dev/null |
                           sed -n 's/^ *Geometry: \([0-9]*\)x\([0-9]*\)$/\1 \2/p' | head -n 1)
  xdotool mousemove $((${width:-640} / 2)) $((${height:-480} / 2)) click 1
  wait_until "$seconds" "firefox_console | grep -q '^$until_line'"
  wait_until 5 "firefox_console | grep -q '^fps: scene 0 '"
  # The sound waits for the click (Firefox's autoplay blocking is on): the
  # first status line after it says whether it runs.
  after="$(firefox_console | sed -n 's/^status: audio context time [0-9.]* s (\([a-z]*\)).*/\1/p' | head -n 1)"
  { echo "context before click: held back"; echo "context after click: $after"; firefox_console; } \
    >"$work/firefox.lines"
  check "Firefox $(firefox-esr --version 2>/dev/null | sed -n 's/.* \([0-9][0-9.a-z]*\)$/\1/p')" "$work/firefox.lines"
  problems="$(grep -E 'JavaScript error|WebGL warning|Uncaught' "$work/firefox.out" | head -n 5)"
  if [ -z "$problems" ]; then
    pass "Firefox: no JavaScript error or WebGL warning on its console"
  else
    fail "Firefox: on its console: $problems"
  fi
else
  fail "Firefox: no click prompt within 120 s: $(tail -n 3 "$work/firefox.err")"
fi
stop "$engine"
engine=""

# --- WebKitGTK --------------------------------------------------------------------------
# WebKitWebDriver starts MiniBrowser in automation mode for the session.
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
setsid WebKitWebDriver --host=127.0.0.1 --port="$port" >"$work/webkit.out" 2>&1 &
engine=$!
if wait_until 30 "python3 -c 'import urllib.request; urllib.request.urlopen(\"http://127.0.0.1:$port/status\", timeout=2)' 2>/dev/null"; then
  minibrowser="$(ls /usr/lib/*/webkit2gtk-4.1/MiniBrowser 2>/dev/null | head -n 1)"
  python3 "$driver" webkit "http://127.0.0.1:$port" "$minibrowser" "$site/index.html?autostart&test" \
    "$until_line" "$seconds" "$work/webkit.lines" 2>"$work/webkit.driver"
  cat "$work/webkit.driver"
  check "WebKitGTK $(dpkg-query -W -f='${Version}' webkit2gtk-driver 2>/dev/null | cut -d- -f1)" "$work/webkit.lines"
  if [ "$(sed -n 's/^context before click: //p' "$work/webkit.lines")" = suspended ] &&
     grep -q '^ready: click to start$' "$work/webkit.lines"; then
    pass "WebKitGTK: autostart with the sound held back falls back to the click prompt"
  else
    fail "WebKitGTK: autostart did not fall back to the click prompt"
  fi
else
  fail "WebKitGTK: WebKitWebDriver did not answer on 127.0.0.1:$port: $(tail -n 3 "$work/webkit.out")"
fi
stop "$engine"
engine=""

echo "test-web-engines: $passed passed, $failed failed"
[ $failed -eq 0 ]
