#!/usr/bin/env bash
# What a capture costs: runs one capture under GNU time and prints the
# processor seconds of the program and its encoder (user + system, all
# threads, ffmpeg included), per written frame, the wall time, and the ratio
# of the wall time to the length of the captured stretch of the show, then the
# program's own per-scene table (frames, fps, processor ms a frame). A
# capture of frame 0 alone, run first, gives the start-up's share.
#   bench/capture/capture_cost.sh [--binary PATH] [--keep] OUT [capture options...]
#   e.g. bench/capture/capture_cost.sh /tmp/show.mp4                  # the whole show, 640x480, 60 fps
#        bench/capture/capture_cost.sh /tmp/4k.mp4 --size 3840x2160 --from 121 --to 124
# On a shared machine the wall time says little; the processor seconds are the figure to compare.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
binary="$root/build/trance-energy"
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --binary) binary="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    *) break ;;
  esac
done
if [ $# -lt 1 ]; then
  sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
out="$1"; shift
command -v /usr/bin/time >/dev/null || { echo "needs GNU time (apt-get install time)" >&2; exit 1; }
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# Start-up alone (the content built, one frame at the size asked for), to leave it out of the per-frame figure.
size=()
for ((i = 1; i <= $#; i++)); do
  if [ "${!i}" = --size ]; then j=$((i + 1)); size=(--size "${!j}"); fi
done
startup_dir="$(mktemp -d)"
/usr/bin/time -f 'time %U %S %e' -o "$log.time" "$binary" --capture "$startup_dir" "${size[@]}" --to 0 2>/dev/null >/dev/null
rm -rf "$startup_dir"
read -r _ startup_user startup_system _ <"$log.time"
startup="$(awk -v u="$startup_user" -v s="$startup_system" 'BEGIN { printf "%.3f", u + s }')"

/usr/bin/time -f 'time %U %S %e' -o "$log.time" "$binary" --capture "$out" "$@" 2>"$log" >/dev/null || {
  cat "$log" >&2; exit 1; }
read -r _ user system wall <"$log.time"
rm -f "$log.time"
written="$(sed -n 's/^capture: \([0-9]*\) frames written.*/\1/p' "$log")"
skipped="$(sed -n 's/^capture: .* written .*, \([0-9]*\) skipped.*/\1/p' "$log")"
fps=60 from=0
while [ $# -gt 0 ]; do
  case "$1" in
    --fps) fps="$2"; shift 2 ;;
    *) shift ;;
  esac
done
# The skipped frames' processor time, from the per-scene table (frames x ms).
skip_cpu="$(awk '/^capture: scene/ { s += $(NF - 6) * $(NF - 2) / 1000 } END { printf "%.3f", s }' "$log")"
awk -v u="$user" -v s="$system" -v w="$wall" -v n="$written" -v k="$skipped" -v fps="$fps" -v skip="$skip_cpu" -v startup="$startup" 'BEGIN {
  cpu = u + s; length_s = n / fps
  printf "frames: %d written, %d skipped\n", n, k
  printf "processor: %.1f s (user %.1f, system %.1f), of which %.1f s start-up and %.1f s skipping\n",
         cpu, u, s, startup, skip
  printf "per written frame: %.1f ms (render, read-back, encoder, sound)\n", 1000 * (cpu - skip - startup) / n
  printf "wall: %.1f s for %.1f s of show: %.2f times its length (%.2f by processor seconds over 2 cores)\n",
         w, length_s, w / length_s, cpu / 2 / length_s
}'
grep '^capture: scene' "$log"
[ "$keep" -eq 1 ] || rm -rf "$out"
