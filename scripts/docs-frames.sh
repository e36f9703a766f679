#!/usr/bin/env bash
# Makes the README's pictures from the show itself: one capture of the whole
# show at a low frame rate, then one frame per scene (3 s after the scene
# starts), scaled down to docs/scene-<n>.png (n = play position 0..9).
#   scripts/docs-frames.sh [BUILD_DIR]   (default build/; needs build/trance-energy)
# With --size WxH the capture is of that size and the frames are kept at full
# size as docs/scene-<n>-<H>p.png, for the scenes given by --scenes (default all):
#   scripts/docs-frames.sh --size 1920x1080 --scenes "8"
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
size=""
scenes="0 1 2 3 4 5 6 7 8 9"
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size="$2"; shift 2 ;;
    --scenes) scenes="$2"; shift 2 ;;
    *) build="$1"; shift ;;
  esac
done
program="$build/trance-energy"
fps=4
width=320   # of the README pictures; height follows (240)

# Scene start times in seconds with the program's song (orders 0, 4, 7, 10,
# 11, 14, 16, 20, 22, 26; 6.661 s per order).
starts=(0 26.64 46.63 66.61 73.27 93.26 106.58 133.22 146.55 173.19)
offset=3   # seconds into each scene: the closing scene still shows its picture

[ -x "$program" ] || { echo "no $program: build first (scripts/build.sh)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is needed to scale the frames" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Frame k of the capture is the show at k / fps seconds; only the frames
# around the chosen scenes are written (the show still runs from 0).
index_of() { awk -v s="${starts[$1]}" -v o="$offset" -v f="$fps" 'BEGIN { printf "%d", (s + o) * f + 0.5 }'; }
first=""
last=0
for n in $scenes; do
  index=$(index_of "$n")
  if [ -z "$first" ] || [ "$index" -lt "$first" ]; then first=$index; fi
  if [ "$index" -gt "$last" ]; then last=$index; fi
done
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
"$program" --capture "$work" --fps "$fps" --from "$(awk -v k="$first" -v f="$fps" 'BEGIN { print k / f }')" \
  --to "$(awk -v k="$last" -v f="$fps" 'BEGIN { print k / f }')" ${size:+--size "$size"}

mkdir -p "$root/docs"
for n in $scenes; do
  frame="$work/$(printf 'frame-%06d.png' "$(index_of "$n")")"
  [ -f "$frame" ] || { echo "scene $n: the capture has no $(basename "$frame")" >&2; exit 1; }
  if [ -n "$size" ]; then
    out="$root/docs/scene-$n-${size#*x}p.png"
    ffmpeg -loglevel error -y -i "$frame" -compression_level 100 "$out"
  else
    out="$root/docs/scene-$n.png"
    ffmpeg -loglevel error -y -i "$frame" -vf "scale=$width:-1" "$out"
  fi
  echo "docs/$(basename "$out") from $(basename "$frame")"
done
