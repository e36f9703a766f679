#!/usr/bin/env bash
# The Windows build, cross-built with mingw-w64 and run under Wine on a virtual
# X display, against the Linux build:
#   - the import table: only DLLs every Windows has, no C++ runtime beside it;
#     the header's minimum Windows against the newest function imported; the
#     same bytes when linked again; the icon, version and manifest resources
#   - the platform-neutral unit tests as Windows programs
#   - --dump-assets bit for bit, a directory capture of three scenes within the
#     golden-frame tolerance (sound within 1 LSB), xmrender's WAVs within 1 LSB,
#     all in folders named "café" and "кадры"; xmrender through cmd's
#     redirections and through pipes, bit for bit
#   - the console: --version, --help, --timeline and an error through
#     "start /wait" in a console, output redirected to files, and the box that
#     shows an error when there is no console
#   - the live show: its 640x480 window at the top-left corner, the loading
#     screen, the title scene on order 4 about 26.6 s in, Escape with exit
#     code 0; full screen on a display that refuses the mode; the start-up
#     question; and without a sound device the "Sound Init Error!" box
#     (dismissed here) and exit code 1; full screen in a 640x480 mode that the
#     display has: the desktop's mode back while another window has the focus,
#     the show's again when it comes back, the desktop's at the end
# One fresh Wine prefix, one Xvfb and one PulseAudio null sink per run, in a
# temporary folder; all are stopped and removed at the end.
# Run by ./test; needs what scripts/setup.sh installs.
#   TE_WINDOWS_TESTS="names console"  runs only these parts (of: imports
#   resources units assets captures xmrender names console live fullscreen
#   focus question nosound); all by default.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
linux="$root/build"
windows="$root/build-windows"
jobs="$(nproc 2>/dev/null || echo 2)"

parts="${TE_WINDOWS_TESTS:-all}"
want() { [ "$parts" = all ] || [[ " $parts " == *" $1 "* ]]; }
passed=0
failed=0
pass() { echo "test-windows: ok: $1"; passed=$((passed + 1)); }
fail() { echo "test-windows: FAILED: $1"; failed=$((failed + 1)); }

echo "test-windows: building (Linux tools and the Windows programs)"
if [ ! -f "$linux/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$linux" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
fi
cmake --build "$linux" -j "$jobs" --target trance-energy xmrender te_compare_outputs te_icon >/dev/null || exit 1
unit_tests=""
want units && unit_tests=te_tests
"$root/scripts/build-windows.sh" "$windows" $unit_tests >/dev/null || { echo "test-windows: the cross build failed"; exit 1; }
compare="$linux/tests/windows/te_compare_outputs"
exe="$windows/trance-energy.exe"

# Linked again from the same objects, the programs come out byte for byte the
# same (no link time in the header).
if want imports; then
  before="$(cd "$windows" && sha256sum trance-energy.exe xmrender.exe)"
  rm -f "$windows/trance-energy.exe" "$windows/xmrender.exe"
  "$root/scripts/build-windows.sh" "$windows" >/dev/null || { echo "test-windows: the cross build failed"; exit 1; }
  if [ "$(cd "$windows" && sha256sum trance-energy.exe xmrender.exe)" = "$before" ]; then
    pass "linked again, both programs are the same bytes"
  else
    fail "linked again, the programs differ"
  fi
fi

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
# The DLLs of every Windows: the system, the shell, GL, GLU, winmm and the C runtime.
allowed='^(kernel32|user32|gdi32|shell32|opengl32|glu32|winmm|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$'
# Functions of these DLLs that came with Windows 6.0 (Vista) or later, with
# the version that brought them; anything older is in every Windows since XP.
newer_functions='
6.0 GetTickCount64 InitializeConditionVariable SleepConditionVariableCS SleepConditionVariableSRW
6.0 WakeConditionVariable WakeAllConditionVariable InitializeSRWLock AcquireSRWLockExclusive
6.0 AcquireSRWLockShared ReleaseSRWLockExclusive ReleaseSRWLockShared InitOnceExecuteOnce
6.0 CreateSymbolicLinkW GetFinalPathNameByHandleW GetFileInformationByHandleEx SetFileInformationByHandle
6.0 CancelIoEx QueryFullProcessImageNameW GetLocaleInfoEx CompareStringEx LCMapStringEx SetProcessDPIAware
6.1 TryAcquireSRWLockExclusive TryAcquireSRWLockShared GetActiveProcessorCount
6.2 GetSystemTimePreciseAsFileTime CreateFile2 GetCurrentThreadStackLimits WaitOnAddress
6.2 WakeByAddressSingle WakeByAddressAll SetThreadInformation
6.3 SetProcessDpiAwareness GetDpiForMonitor
10.0 SetThreadDescription GetThreadDescription GetDpiForWindow SetProcessDpiAwarenessContext
10.0 AdjustWindowRectExForDpi GetSystemMetricsForDpi EnableNonClientDpiScaling'
imported() {  # PROGRAM: its imported function names
  x86_64-w64-mingw32-objdump -p "$windows/$1.exe" | awk '/^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { print $3 }'
}
header_version() {  # PROGRAM FIELD: e.g. 6.0 for OSystem or Subsystem
  x86_64-w64-mingw32-objdump -p "$windows/$1.exe" |
    awk -v f="$2" '$1 == "Major" f "Version" { major = $2 } $1 == "Minor" f "Version" { minor = $2 } END { print major "." minor }'
}
want imports && for program in trance-energy xmrender; do
  dlls="$(x86_64-w64-mingw32-objdump -p "$windows/$program.exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort)"
  foreign="$(grep -Ev "$allowed" <<<"$dlls")"
  echo "test-windows: $program.exe ($(stat -c %s "$windows/$program.exe") bytes) imports: $(tr '\n' ' ' <<<"$dlls")"
  if [ -z "$dlls" ] || [ -n "$foreign" ]; then fail "$program.exe needs $(tr '\n' ' ' <<<"$foreign")"; else pass "$program.exe imports only system DLLs"; fi
  # The newest function imported against the header's minimum Windows.
  needed=5.2
  newest=""
  for function in $(imported "$program"); do
    version="$(awk -v f="$function" '{ for (i = 2; i <= NF; ++i) if ($i == f) print $1 }' <<<"$newer_functions" | head -n 1)"
    if [ -n "$version" ] && awk -v a="$version" -v b="$needed" 'BEGIN { exit !(a + 0 > b + 0) }'; then
      needed="$version"
      newest="$function"
    fi
  done
  os="$(header_version "$program" OSystem)"
  subsystem="$(header_version "$program" Subsystem)"
  if [ "$os" = "$subsystem" ] && awk -v h="$os" -v n="$needed" 'BEGIN { exit !(h + 0 >= n + 0) }'; then
    pass "$program.exe: the header asks for Windows $os; the newest import, ${newest:-none}, needs $needed"
  else
    fail "$program.exe: the header says Windows $os (subsystem $subsystem), ${newest:-nothing} needs $needed"
  fi
  timestamp="$(x86_64-w64-mingw32-objdump -p "$windows/$program.exe" | sed -n 's/^Time\/Date\s*//p')"
  [[ "$timestamp" == *" 1970" ]] && pass "$program.exe: no link time in the header" || fail "$program.exe: the header's time is $timestamp"
done
# The show is a program for the desktop (no console window of its own), xmrender one for the console.
subsystem() { x86_64-w64-mingw32-objdump -p "$windows/$1.exe" | sed -n 's/^Subsystem\s*\([0-9a-f]*\).*/\1/p'; }
if want imports; then
  [ "$(subsystem trance-energy)" = 00000002 ] && pass "trance-energy.exe is a desktop program" || fail "trance-energy.exe is not a desktop (GUI) program"
  [ "$(subsystem xmrender)" = 00000003 ] && pass "xmrender.exe is a console program" || fail "xmrender.exe is not a console program"
fi

# --- resources: icon, version information, manifest ----------------------------
version="$(sed -n 's/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
utf16() { iconv -f UTF-16LE -t UTF-8 2>/dev/null | tr -s '\0' '\n'; }
if want resources; then
  for program in trance-energy xmrender; do
    list="$(wrestool -l "$windows/$program.exe")"
    types="$(sed -n 's/^--type=\([0-9]*\) .*/\1/p' <<<"$list" | sort -un | tr '\n' ' ')"
    wrestool -x --type=14 "$windows/$program.exe" >"$work/$program.ico" 2>/dev/null
    sizes="$(icotool -l "$work/$program.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')"
    strings="$(wrestool -x --raw --type=16 "$windows/$program.exe" | utf16)"
    manifest="$(wrestool -x --raw --type=24 "$windows/$program.exe")"
    problems=""
    for type in 3 14 16 24; do [[ " $types" == *" $type "* ]] || problems+=" no resource of type $type;"; done
    [ "$sizes" = "16 32 48 256 " ] || problems+=" icon sizes '$sizes';"
    grep -qx 'trance energy' <<<"$strings" || problems+=" no product name;"
    [ "$(grep -A1 'FileVersion$' <<<"$strings" | tail -n 1)" = "$version" ] || problems+=" file version not $version;"
    [ "$(grep -A1 'ProductVersion$' <<<"$strings" | tail -n 1)" = "$version" ] || problems+=" product version not $version;"
    description="$(grep -A1 'FileDescription$' <<<"$strings" | tail -n 1)"
    [[ "$description" == *", "* ]] || problems+=" no file description;"
    # The manifest: every supported system from Vista to 11, no DPI awareness
    # (Windows scales the window), the invoker's rights; the show's boxes in
    # the look of common controls 6.
    for os in e2011457-1546-43c5-a5fe-008deee3d3f0 35138b9a-5d96-4fbd-8e2d-a2440225f93a \
              4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 1f676c76-80e1-4239-95bb-83d0f6d0da78 \
              8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
      grep -q "supportedOS Id=\"{$os}\"" <<<"$manifest" || problems+=" supportedOS $os missing;"
    done
    grep -q '<dpiAware [^>]*>false</dpiAware>' <<<"$manifest" || problems+=" no dpiAware false;"
    grep -q 'requestedExecutionLevel level="asInvoker"' <<<"$manifest" || problems+=" no asInvoker;"
    controls=no
    grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' <<<"$manifest" && controls=yes
    [ "$program" = trance-energy ] && [ $controls = no ] && problems+=" no common controls 6;"
    if [ -z "$problems" ]; then
      pass "$program.exe resources: types $types(icon ${sizes% } px), \"$description\" $version, manifest (Vista to 11, DPI-unaware, common controls 6: $controls)"
    else
      fail "$program.exe resources:$problems"
    fi
  done
  # The icon comes from the build, the same bytes in both builds.
  if cmp -s "$windows/icon/trance-energy.ico" "$linux/icon/trance-energy.ico"; then
    pass "the icon: the same bytes from the cross build's tools and the Linux build"
  else
    fail "the icon files of the two builds differ"
  fi
fi

# --- the environment: display, Wine prefix, sound ----------------------------
# Waits up to $2 tenths of a second for the command $1 to succeed.
wait_for() {
  for _ in $(seq "$2"); do eval "$1" && return 0; sleep 0.1; done
  return 1
}
# Xvfb picks a free display itself and writes its number once it accepts
# clients. -noreset: no server reset (and refused connections) when the last
# client leaves.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
wait_for '[ -s "$work/display" ]' 300 || { echo "test-windows: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

# Wine never offers to install its .NET and HTML runtimes into a new prefix.
export WINEPREFIX="$work/prefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
# Names on Wine's command lines and in its file names are UTF-8.
export LC_ALL=C.UTF-8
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

# A new Wine server (it reads the display's modes when it starts), its
# services started with nothing of a test's open.
restart_wine() {
  wineserver -k; wineserver -w; wineserver -p
  wine cmd /c exit >/dev/null 2>&1
}

# --- unit tests under Wine -----------------------------------------------------
if ! want units; then
  :
elif ctest --test-dir "$windows" --output-on-failure -j "$jobs" >"$work/ctest.log" 2>&1; then
  pass "unit tests under Wine ($(grep -c 'Test *#' "$work/ctest.log") programs)"
else
  cat "$work/ctest.log"; fail "unit tests under Wine"
fi

# Folders whose names the ANSI code pages cannot all spell: the Windows
# programs write (and read) there through their arguments.
latin="$work/café"
cyrillic="$work/кадры"
mkdir -p "$latin" "$cyrillic"
# The same folder as the Windows programs name it.
windows_name() { winepath -w "$1" 2>/dev/null; }

# --- generated content ----------------------------------------------------------
"$linux/trance-energy" --dump-assets "$work/assets-linux" >/dev/null
if want assets; then
  timeout 120 wine "$exe" --dump-assets "$cyrillic/assets" >/dev/null 2>&1
  if "$compare" assets "$work/assets-linux" "$cyrillic/assets" >"$work/assets.log"; then
    pass "--dump-assets into кадры: the same textures, meshes, module and logo"
  else
    grep -v ' same$' "$work/assets.log"; fail "--dump-assets into кадры differs"
  fi
fi

# --- directory captures: the swarm and title scenes, then the greetings ---------
capture() {  # NAME FPS FROM TO FOLDER
  SDL_VIDEODRIVER=offscreen "$linux/trance-energy" --capture "$work/$1-linux" --fps "$2" --from "$3" --to "$4" \
    2>"$work/$1-linux.log"
  timeout 600 wine "$exe" --capture "$5/$1" --fps "$2" --from "$3" --to "$4" 2>"$work/$1-windows.log"
  if "$compare" capture "$work/$1-linux" "$5/$1" >"$work/$1.log"; then
    pass "capture $1 into $(basename "$5") ($3-$4 s at $2 fps): $(tail -n 1 "$work/$1.log"), $(grep audio.wav "$work/$1.log" | sed 's/^ *//')"
  else
    cat "$work/$1.log"; fail "capture $1 ($3-$4 s at $2 fps) differs"
  fi
  grep -h 'capture: scene' "$work/$1-linux.log" | sed 's/^/  linux  /'
  grep -h 'capture: scene' "$work/$1-windows.log" | sed 's/^/  wine   /'
}
if want captures; then
  capture swarm-title 10 25 28 "$latin"
  capture greetings 2 147 151 "$cyrillic"
fi

# --- xmrender ---------------------------------------------------------------------
# Each module read from café, its WAV written into кадры.
for module in "$root"/tests/music/modules/*.xm "$work/assets-linux/module.xm"; do
  name="$(basename "$module" .xm)"
  "$linux/xmrender" "$module" "$work/$name-linux.wav" --seconds 30 >/dev/null 2>&1
  cp "$module" "$latin/$name.xm"
  want xmrender || continue
  timeout 300 wine "$windows/xmrender.exe" "$latin/$name.xm" "$cyrillic/$name.wav" --seconds 30 >/dev/null 2>&1
  if "$compare" wav "$work/$name-linux.wav" "$cyrillic/$name.wav" >"$work/$name.log"; then
    pass "xmrender café/$name.xm кадры/$name.wav: $(sed 's/^ *//' "$work/$name.log")"
  else
    cat "$work/$name.log"; fail "xmrender café/$name.xm кадры/$name.wav"
  fi
done

# The song through standard input and output: from and to files by cmd's
# redirections, the same bytes as rendered to a file by name; through pipes,
# the same sound after a header whose sizes stay "unknown".
if want names; then
  xmrender="$(windows_name "$windows/xmrender.exe")"
  song="$latin/module.xm"
  timeout 300 wine "$windows/xmrender.exe" --seconds 30 "$song" "$cyrillic/песня.wav" >/dev/null 2>&1
  timeout 300 wine cmd /c "$xmrender --seconds 30 - - < $(windows_name "$song") > $(windows_name "$cyrillic/cmd.wav")" \
    >/dev/null 2>&1
  if [ -s "$cyrillic/песня.wav" ] && cmp -s "$cyrillic/песня.wav" "$cyrillic/cmd.wav"; then
    pass "xmrender - - with cmd's < and >: the same $(stat -c %s "$cyrillic/cmd.wav") bytes as кадры/песня.wav"
  else
    fail "xmrender - - with cmd's < and >: $(stat -c %s "$cyrillic/cmd.wav" 2>/dev/null || echo no) bytes, $(stat -c %s "$cyrillic/песня.wav" 2>/dev/null || echo no) expected"
  fi
  timeout 300 wine "$windows/xmrender.exe" --seconds 30 - "$cyrillic/stdin.wav" <"$song" 2>"$work/stdin.err" >/dev/null
  cat "$song" | timeout 300 wine "$windows/xmrender.exe" --seconds 30 - - 2>"$work/pipe.err" | cat >"$work/pipe.wav"
  sizes="$(od -An -tu4 -j4 -N4 "$work/pipe.wav" | xargs) $(od -An -tu4 -j40 -N4 "$work/pipe.wav" | xargs)"
  if cmp -s "$cyrillic/песня.wav" "$cyrillic/stdin.wav" &&
     [ "$(stat -c %s "$work/pipe.wav")" = "$(stat -c %s "$cyrillic/песня.wav")" ] &&
     cmp -s <(tail -c +45 "$work/pipe.wav") <(tail -c +45 "$cyrillic/песня.wav") && [ "$sizes" = "4294967295 4294967259" ]; then
    pass "xmrender through pipes: the module from one, the WAV into another (sizes unknown, the sound the same)"
  else
    fail "xmrender through pipes: $(head -c 300 "$work/stdin.err" "$work/pipe.err"), header sizes $sizes"
  fi
fi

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

# --- the console ---------------------------------------------------------------------
# In a console (script(1) gives Wine a terminal, and Wine a console on it),
# "start /wait" starts the show, a desktop program, with no standard handles:
# what it prints must reach the console all the same, and its exit code cmd.
# Wine draws the console with cursor moves: turned back into plain text here.
console_text() { perl -pe 's/\e\[K//g; s/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[A-Za-z]//g; s/\r//g' "$@"; }
in_console() {  # CMD_LINE OUTPUT_FILE: runs cmd /c CMD_LINE in a console; its exit code
  script -qec "wine cmd /c '$1'" /dev/null </dev/null >"$2" 2>&1
}
if want console; then
  show_name="$(windows_name "$exe")"
  in_console "start /wait $show_name --version" "$work/console-version"
  code=$?
  text="$(console_text "$work/console-version")"
  if grep -qx "trance-energy $version" <<<"$text" && [ $code = 0 ]; then
    pass "console: start /wait trance-energy.exe --version prints \"trance-energy $version\", exit code 0"
  else
    fail "console: start /wait --version: exit code $code, '$(head -c 200 <<<"$text")'"
  fi
  in_console "start /wait $show_name --help" "$work/console-help"
  code=$?
  text="$(console_text "$work/console-help")"
  if grep -q "^usage: trance-energy" <<<"$text" && grep -q -- "--dump-assets DIR" <<<"$text" && [ $code = 0 ]; then
    pass "console: start /wait trance-energy.exe --help prints the usage, exit code 0"
  else
    fail "console: start /wait --help: exit code $code, '$(head -c 200 <<<"$text")'"
  fi
  in_console "start /wait $show_name --size 0x0" "$work/console-error"
  code=$?
  text="$(console_text "$work/console-error")"
  if grep -q "^trance-energy: --size 0x0 is below the smallest size" <<<"$text" && [ $code = 2 ]; then
    pass "console: start /wait trance-energy.exe --size 0x0 prints the error, exit code 2"
  else
    fail "console: start /wait --size 0x0: exit code $code, '$(head -c 200 <<<"$text")'"
  fi
  # Redirected by cmd: into files, in the console's text form.
  wine cmd /c "$show_name --version > $(windows_name "$work/version.txt") 2> $(windows_name "$work/version.err")" \
    </dev/null >/dev/null 2>&1
  wine cmd /c "$show_name --size 0x0 2> $(windows_name "$work/size.err")" </dev/null >/dev/null 2>&1
  if [ "$(tr -d '\r' <"$work/version.txt")" = "trance-energy $version" ] && [ ! -s "$work/version.err" ] &&
     grep -q "^trance-energy: --size 0x0 is below the smallest size" "$work/size.err"; then
    pass "console: --version and an error redirected to files"
  else
    fail "console: redirected: '$(head -c 100 "$work/version.txt")', '$(head -c 100 "$work/size.err")'"
  fi
  # No console at all (as from Explorer or a shortcut): the error in a box.
  wine cmd /c "start /wait $show_name --size 0x0" </dev/null >/dev/null 2>&1 &
  show=$!
  box="$(wait_window '^trance-energy$' 600)"
  [ -n "$box" ] && xdotool key --window "$box" Return 2>/dev/null
  wait_exit $show 300
  if [ -n "$box" ] && [ "$code" = 2 ]; then
    pass "no console: the command-line error in a box, exit code 2"
  else
    fail "no console: box '${box:-none}', exit code $code"
  fi
fi

if want live; then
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
fi

# Full screen on a display that refuses 640x480x32 (Xvfb): the same 640x480
# window, without a frame, and the display as it was.
if want fullscreen; then
  before="$(xdotool getdisplaygeometry)"
  LP_NUM_THREADS=1 wine "$exe" --fullscreen --timeline >"$work/full.out" 2>"$work/full.err" &
  show=$!
  window="$(wait_window 'trance energy' 600)"
  if [ -z "$window" ]; then
    fail "full screen: no window appeared"
    wait_exit $show 1
  else
    # The show under way: the window as it stays.
    wait_for 'grep -q "^scene 0" "$work/full.out"' 600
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
fi

# Full screen where the display has a 640x480 mode (added to Xvfb's screen
# for this test): the show takes it; another program's window taking the
# focus gives the desktop its own mode back; the show's window brought back
# to the front (as by its task bar button; the helper does what that does)
# takes 640x480 again; Escape leaves the desktop's mode.
if want focus; then
  desktop="$(xdotool getdisplaygeometry)"
  x86_64-w64-mingw32-g++ -O2 -static -mwindows -o "$work/activate_window.exe" "$root/tests/windows/activate_window.cpp"
  xrandr --newmode 640x480 25.175 640 656 752 800 480 490 492 525 -hsync -vsync >/dev/null 2>&1
  xrandr --addmode screen 640x480 >/dev/null 2>&1
  # Wine reads the display's modes when its server starts.
  restart_wine
  display_is() { [ "$(xdotool getdisplaygeometry 2>/dev/null)" = "$1" ]; }
  LP_NUM_THREADS=1 wine "$exe" --fullscreen --timeline >"$work/focus.out" 2>"$work/focus.err" &
  show=$!
  window="$(wait_window 'trance energy' 600)"
  steps=""
  if [ -n "$window" ] && wait_for 'display_is "640 480"' 600; then
    steps="640x480"
    wait_for 'grep -q "^scene 0" "$work/focus.out"' 600
    wine notepad >/dev/null 2>&1 &
    other=$!
    notepad="$(wait_window 'Notepad' 600)"
    [ -n "$notepad" ] && xdotool windowfocus "$notepad" 2>/dev/null
    wait_for 'display_is "$desktop"' 300 && steps+=", another window: ${desktop/ /x}"
    kill $other 2>/dev/null
    wait $other 2>/dev/null
    wine "$work/activate_window.exe" "trance energy" >/dev/null 2>&1
    wait_for 'display_is "640 480"' 300 && steps+=", the show again: 640x480"
    xdotool key --window "$window" Escape 2>/dev/null
  fi
  wait_exit $show 300
  display_is "$desktop" && steps+=", after Escape: ${desktop/ /x}"
  expected="640x480, another window: ${desktop/ /x}, the show again: 640x480, after Escape: ${desktop/ /x}"
  if [ "$steps" = "$expected" ] && [ "$code" = 0 ]; then
    pass "focus: $steps, exit code 0"
  else
    fail "focus: '${steps:-no 640x480 mode}' (expected '$expected'), exit code $code"
  fi
  # The screen as it was for the tests below (a display that refuses the mode).
  xrandr --output screen --mode "${desktop/ /x}" >/dev/null 2>&1
  xrandr --delmode screen 640x480 >/dev/null 2>&1
  xrandr --rmmode 640x480 >/dev/null 2>&1
  restart_wine
fi

# The timeline of a live show started by "start /wait" in a console: its
# scene lines on the console while it runs, then, after Escape, what cmd
# prints once the show has ended.
if want console; then
  in_console "start /wait $show_name --windowed --timeline & echo the show has ended" "$work/console-timeline" &
  show=$!
  window="$(wait_window 'trance energy' 600)"
  wait_for 'console_text "$work/console-timeline" | grep -q "^scene 0 SwarmScene at "' 900
  [ -n "$window" ] && xdotool key --window "$window" Escape 2>/dev/null
  wait_exit $show 300
  text="$(console_text "$work/console-timeline")"
  if grep -q "^scene 0 SwarmScene at " <<<"$text" && [ "$(grep -v '^$' <<<"$text" | tail -n 1)" = "the show has ended" ]; then
    pass "console: start /wait trance-energy.exe --windowed --timeline: $(grep -c '^scene ' <<<"$text") scene line(s) while it runs, the prompt's turn after Escape"
  else
    fail "console: start /wait --timeline: exit code $code, '$(head -c 300 <<<"$text")'"
  fi
fi

# The start-up question: No gives the framed window (its caption bar, drawn
# in the caption colour, is on top), Yes the frameless full-screen one.
pixel() {  # X Y: the screen's R G B there
  ffmpeg -loglevel error -f x11grab -video_size 1x1 -i "$DISPLAY+$1,$2" -frames:v 1 -f rawvideo -pix_fmt rgb24 - |
    od -An -tu1 | xargs
}
want question && for answer in n:framed Return:frameless; do
  key="${answer%%:*}" expected="${answer##*:}"
  LP_NUM_THREADS=1 wine "$exe" --timeline >"$work/question.out" 2>"$work/question.err" &
  show=$!
  box="$(wait_window '^Tot Ecranul$' 600)"
  if [ -z "$box" ]; then
    fail "question: no \"Tot Ecranul\" box"
    wait_exit $show 1
    continue
  fi
  xdotool key --window "$box" "$key" 2>/dev/null
  window="$(wait_window 'trance energy' 600)"
  wait_for 'grep -q "^scene 0" "$work/question.out"' 600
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
if want nosound; then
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
fi

echo "test-windows: $passed passed, $failed failed"
[ $failed -eq 0 ]
