#!/usr/bin/env bash
# Renders the generated song with our engine and prints what we check by ear
# and by machine: clipping, integrated loudness, and level, peak and loudness
# per order (one order = 293,760 frames), plus spectrogram images per section.
#   scripts/content-measure.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-/tmp/content-measure}"
mkdir -p "$out"
wav="$out/song.wav"
"$build/xmrender" "$build/resources/module.xm" "$wav" --timeline > "$out/timeline.txt"
echo "== timeline (order k at k * 293760 / 44100 s)"
awk '{ expected = $2 * 293760 / 44100; printf "%s  expected %.3f  diff %+.4f\n", $0, expected, $5 - expected }' "$out/timeline.txt" | head -28
echo "== whole song"
sox "$wav" -n stat 2>&1 | grep -E "Maximum amplitude|Minimum amplitude|RMS     amplitude"
ffmpeg -hide_banner -nostats -i "$wav" -filter_complex ebur128 -f null - 2>&1 | grep -A2 "Integrated loudness" | tail -2
python3 - "$wav" <<'PY'
import array, sys, wave
w = wave.open(sys.argv[1])
data = array.array('h', w.readframes(w.getnframes()))
full = sum(1 for v in data if v >= 32767 or v <= -32768)
print(f"samples at full scale: {full} of {len(data)} ({100.0 * full / len(data):.5f} %)")
PY
echo "== per order: peak, RMS dB, short-term loudness"
for order in $(seq 0 27); do
  start=$(python3 -c "print($order * 293760 / 44100)")
  stats=$(sox "$wav" -n trim "$start" 6.661 stat 2>&1)
  peak=$(echo "$stats" | awk '/Maximum amplitude/{print $3}')
  rms=$(echo "$stats" | awk '/RMS     amplitude/{ if ($3 > 0) printf "%.1f", 20 * log($3) / log(10); else print "-inf" }')
  lufs=$(sox "$wav" -t wav - trim "$start" 6.661 2>/dev/null | ffmpeg -hide_banner -nostats -i - -filter_complex ebur128 -f null - 2>&1 | grep -A1 "Integrated loudness" | tail -1 | awk '{print $2}')
  printf "order %2d  peak %s  rms %s dB  %s LUFS\n" "$order" "$peak" "$rms" "$lufs"
done
echo "== spectrograms in $out"
sox "$wav" -n remix 1,2 spectrogram -x 1400 -y 400 -z 90 -o "$out/song.png" -t "whole song"
for section in "intro 0 4" "title 4 3" "credits 7 3" "dejavu 10 1" "morph 11 3" "fountain 14 2" "echo 16 4" "logoroom 20 2" "greetings 22 4" "closing 26 2"; do
  set -- $section
  start=$(python3 -c "print($2 * 293760 / 44100)")
  length=$(python3 -c "print($3 * 293760 / 44100)")
  sox "$wav" -n remix 1,2 rate 11025 trim "$start" "$length" spectrogram -x 1000 -y 300 -z 80 -o "$out/$1.png" -t "$1"
done
ls "$out"
