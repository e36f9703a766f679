# The show's page in headless Chromium, for the scripts that test and measure
# it (sourced). Everything stays on 127.0.0.1 and in the folder $work, which
# the caller makes, owns and removes after web_page_cleanup.
#
#   web_start_server DIR   serves DIR (tests/web/serve.py); sets $server and
#                          $site, or returns 1 when the server does not start
#   web_open_page NAME URL [CHROMIUM OPTIONS]
#                          a fresh browser on URL in a process group of its
#                          own; its log in $work/NAME.log; sets $browser
#   web_stop_browser       ends that browser, if one runs
#   web_console LOG        the page's console lines from a browser's log
#   web_page_cleanup       ends the browser and the server
#   web_check_title_switch NAME LINES EARLIEST
#                          the switch to the title scene in the page's console
#                          LINES: on order 4 as heard, and the show's clock
#                          within EARLIEST (an awk expression of the scene 0
#                          frame rate r, seconds before) and 0.15 s after the
#                          song heard; reports through the caller's pass/fail

web_page_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
server=""
browser=""
site=""

web_start_server() {
  python3 "$web_page_dir/serve.py" "$1" "$work/uploads" "$work/port" &
  server=$!
  for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
  [ -s "$work/port" ] || return 1
  site="http://127.0.0.1:$(cat "$work/port")"
}

web_open_page() {
  local name="$1" url="$2"
  shift 2
  mkdir -p "$work/profile-$name"
  XDG_RUNTIME_DIR="$work" setsid chromium --headless=new --no-sandbox --disable-gpu --use-gl=angle \
    --use-angle=swiftshader --enable-unsafe-swiftshader --disable-quic \
    --no-first-run --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile-$name" --enable-logging=stderr --v=0 "$@" \
    "$url" >/dev/null 2>"$work/$name.log" &
  browser=$!
}

web_stop_browser() {
  [ -n "$browser" ] && kill -TERM -- "-$browser" 2>/dev/null && wait "$browser" 2>/dev/null
  browser=""
}

web_console() {
  sed -n 's/^\[[^]]*:CONSOLE[^]]*\] "\(.*\)", source: .*/\1/p' "$1"
}

web_page_cleanup() {
  web_stop_browser
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  server=""
}

web_check_title_switch() {
  local name="$1" lines="$2" earliest="$3"
  local switch heard at rate
  switch="$(grep -m1 '^scene 1 ' "$lines")"
  heard="$(sed -n 's/^scene 1 TitleScene at [0-9.]* order 4 row [0-9]* (song heard at \([0-9.]*\) s)$/\1/p' <<<"$switch")"
  at="$(sed -n 's/^scene 1 TitleScene at \([0-9.]*\) .*/\1/p' <<<"$switch")"
  # The first scene's frame rate on the page, for the latest the switch can come.
  rate="$(sed -n 's/^fps: scene 0 SwarmScene: .*, \([0-9.]*\) per second$/\1/p' "$lines")"
  # Order 4 begins 4 x 293,760 frames into the song, at 26.645 s. The position
  # read is that of the end of the 20 ms block heard, so the switch may lead by
  # up to a block; it comes with the first frame after that, which (with the
  # frames' uneven lengths) is allowed two frames.
  if [ -n "$heard" ] && [ -n "$rate" ] &&
     awk -v h="$heard" -v r="$rate" 'BEGIN { exit !(h >= 26.625 && h <= 26.645 + 0.020 + 2 / r) }'; then
    pass "$name: $switch, with frames at $rate per second"
  else
    fail "$name: the switch to the title scene: '${switch:-none}' at ${rate:-unknown} frames per second (order 4 heard at 26.645 s expected)"
  fi
  if [ -n "$at" ] && [ -n "$heard" ] && [ -n "$rate" ] &&
     awk -v t="$at" -v h="$heard" -v r="$rate" "BEGIN { d = t - h; exit !(d >= -($earliest) && d <= 0.15) }"; then
    pass "$name: the show's clock keeps time with the song heard ($at s against $heard s)"
  else
    fail "$name: the show's clock at the switch reads ${at:-nothing} s, the song heard ${heard:-nothing} s"
  fi
}
