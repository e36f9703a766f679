#!/usr/bin/env bash
# The browser build in headless Chromium under a visitor's everyday
# conditions, with sound, served from 127.0.0.1 (a secure context, so the
# song plays from an AudioWorklet):
#   - another tab in front from 20 s to 36 s of song, across the switch to
#     the title scene (order 4, 26.6 s)
#   - the page's thread busy for 2.5 s from 45 s, across the switch to the
#     credits (order 7, 46.6 s)
#   - the page in the background and frozen for 10 s from 62 s, before the
#     switch to the deja vu scene (order 10, 66.6 s)
# After each, the next frame must show the scene of the order heard, with the
# show's clock within 0.15 s of the song heard; and no sound is lost: the
# worklet, 5 s ahead, plays no silence within the song (a frozen page's
# audio context waits with it). Then the same page from a host name that is
# no secure context, where the sound comes from a script processor on the
# page's thread: the switch to the title scene after a 1 s stall, the clock
# again within 0.15 s of the song heard.
# Run by ./test; needs what scripts/setup.sh --tests installs.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
web="$root/build-web"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

passed=0
failed=0
pass() { echo "test-web-conditions: ok: $1"; passed=$((passed + 1)); }
fail() { echo "test-web-conditions: FAILED: $1"; failed=$((failed + 1)); }

echo "test-web-conditions: building the page"
"$root/scripts/build-web.sh" "$web" >/dev/null || { echo "test-web-conditions: the browser build failed"; exit 1; }

work="$(mktemp -d /tmp/te-web-conditions.XXXXXX)"
source "$root/tests/web/page.sh"
cleanup() {
  web_page_cleanup
  [ -n "${TE_WEB_KEEP:-}" ] && { echo "test-web-conditions: kept $work"; return; }
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' INT TERM

web_start_server "$web" || { echo "test-web-conditions: the web server did not start"; exit 1; }

# The scene that plays at an order (the switches come at these orders).
scene_of_order() {
  local scene=0
  for switch in 4 7 10 11 14 16 20 22 26; do
    [ "$1" -ge "$switch" ] || break
    scene=$((scene + 1))
  done
  echo "$scene"
}

# run NAME URL STEPS...: the page with sound allowed, put through the steps by
# tests/web/conditions.py; its driver's lines in $work/NAME.steps, its
# console lines in $work/NAME.console.
run() {
  local name="$1" url="$2"
  shift 2
  web_open_page "$name" "$url" --autoplay-policy=no-user-gesture-required --remote-debugging-port=0 \
    --host-resolver-rules="MAP te-conditions.invalid 127.0.0.1"
  for _ in $(seq 100); do [ -s "$work/profile-$name/DevToolsActivePort" ] && break; sleep 0.2; done
  python3 "$root/tests/web/conditions.py" "$work/profile-$name" "$@" >"$work/$name.steps" 2>&1
  local status=$?
  web_stop_browser
  web_console "$work/$name.log" >"$work/$name.console"
  sed 's/^/  /' "$work/$name.steps"
  return $status
}

# check_switch NAME WHAT SCENE AFTER: the switch to SCENE is that of the order
# heard, comes once AFTER seconds of song have been heard, and the show's
# clock reads the song heard then (within 0.15 s).
check_switch() {
  local name="$1" what="$2" scene="$3" after="$4" line at order heard
  line="$(grep -m1 "^scene $scene " "$work/$name.console")"
  at="$(sed -n 's/^scene [0-9]* [A-Za-z]* at \([0-9.]*\) order .*/\1/p' <<<"$line")"
  order="$(sed -n 's/.* order \([0-9]*\) row .*/\1/p' <<<"$line")"
  heard="$(sed -n 's/.*(song heard at \([0-9.]*\) s)$/\1/p' <<<"$line")"
  if [ -z "$at" ] || [ -z "$order" ] || [ -z "$heard" ]; then
    fail "$what: no switch to scene $scene ('${line:-nothing}')"
  elif [ "$(scene_of_order "$order")" != "$scene" ]; then
    fail "$what: scene $scene shown at order $order, which belongs to scene $(scene_of_order "$order")"
  elif ! awk -v t="$at" -v h="$heard" -v a="$after" 'BEGIN { d = t - h; exit !(h >= a && d >= -0.15 && d <= 0.15) }'; then
    fail "$what: $line (the clock more than 0.15 s off the song heard, or before $after s)"
  else
    pass "$what: $line"
  fi
}

no_errors() {
  local name="$1" problems
  problems="$(grep -E 'Uncaught|GL_INVALID|WebGL: |TypeError|RuntimeError|Aborted' "$work/$name.log" | head -n 5)"
  if [ -z "$problems" ]; then
    pass "$name: no error on the console"
  else
    fail "$name: errors on the console: $problems"
  fi
}

# --- the worklet: a hidden tab, a stall, a freeze ------------------------------------
echo "test-web-conditions: the show in headless Chromium to 68 s of song, with a hidden tab, a stall and a freeze"
if run worklet "$site/index.html?test&autostart" hide:20:16 stall:45:2.5 freeze:62:10 until:68; then
  pass "worklet: the page went through the conditions"
else
  fail "worklet: the conditions did not run to the end"
fi
check_switch worklet "hidden from 20 s to 36 s" 1 36
check_switch worklet "busy for 2.5 s from 45 s" 2 46.645
check_switch worklet "frozen for 10 s from 62 s" 3 66.6
mismatched="$(grep '^scene ' "$work/worklet.console" | while read -r _ scene _ _ _ _ order _; do
  [ "$(scene_of_order "$order")" = "$scene" ] || echo "scene $scene at order $order"; done)"
if [ -z "$mismatched" ] && grep -q '^scene 3 ' "$work/worklet.console"; then
  pass "worklet: every switch shows the scene of the order heard"
else
  fail "worklet: switches to the wrong scene: $mismatched"
fi
sound="$(grep '^sound: ' "$work/worklet.steps")"
if [ "$sound" = "sound: worklet output, 0 frames of silence within the song" ]; then
  pass "worklet: no sound lost ($sound)"
else
  fail "worklet: ${sound:-no sound line}"
fi
no_errors worklet

# --- the script processor: no secure context ----------------------------------------
echo "test-web-conditions: the show from a host name that is no secure context, to 30 s of song"
port="${site##*:}"
if run script "http://te-conditions.invalid:$port/index.html?test&autostart" stall:22:1 until:30; then
  pass "script: the page went through the stall"
else
  fail "script: the stall did not run to the end"
fi
if grep -q '^sound: script output' "$work/script.steps"; then
  pass "script: $(grep '^sound: ' "$work/script.steps")"
else
  fail "script: the sound should come from the script processor: $(grep '^sound: ' "$work/script.steps")"
fi
check_switch script "script processor, after a 1 s stall" 1 26.6
no_errors script

echo "test-web-conditions: $passed passed, $failed failed"
[ $failed -eq 0 ]
