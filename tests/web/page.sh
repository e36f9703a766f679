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
