#!/usr/bin/env bash
# Builds the music player's tests with ThreadSanitizer into build-tsan and runs
# them: the output thread and the main thread share only atomics.
#   scripts/test-tsan.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build-tsan"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTE_TSAN=ON -DTE_BENCH=OFF >/dev/null
# The player tests that this checkout has (some need the XM writer or the program's start-up).
available="$(cmake --build "$dir" --target help | sed 's/^\.\.\. //')"
targets=()
for target in te_wave_output_test te_music_player_test te_music_start_up_test; do
  if grep -qx "$target" <<<"$available"; then targets+=("$target"); fi
done
cmake --build "$dir" -j 2 --target "${targets[@]}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# halt_on_error: any race report fails the run, not just a failed expectation.
for target in "${targets[@]}"; do
  echo "-- $target"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    "$dir/tests/music_player/$target" --gtest_brief=1
done
