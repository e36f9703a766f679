#!/usr/bin/env bash
# Configures and builds into the given folder (default build/) with extra CMake arguments.
#   scripts/build.sh [BUILD_DIR] [-DOPTION=VALUE ...] [--target NAME ...] [--brief]
# --target builds only the named targets and what they need (default: everything).
# --brief replaces the compiler lines by one progress figure; on a failure the
# whole build output is shown.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build"
if [ $# -gt 0 ] && [[ "$1" != -* ]]; then dir="$1"; shift; fi
cmake_arguments=()
targets=()
brief=0
while [ $# -gt 0 ]; do
  case "$1" in
    --target) targets+=(--target "$2"); shift 2 ;;
    --brief) brief=1; shift ;;
    *) cmake_arguments+=("$1"); shift ;;
  esac
done
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release "${cmake_arguments[@]}" >/dev/null
if [ "$brief" -eq 0 ]; then
  exec cmake --build "$dir" -j "$jobs" "${targets[@]}"
fi

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# Make prints "[ 42%] ..." before each step; show the figure, not the step.
shown=-1
set +e
cmake --build "$dir" -j "$jobs" "${targets[@]}" 2>&1 | tee "$log" | while IFS= read -r line; do
  if [[ "$line" =~ ^\[\ *([0-9]+)%\] ]]; then
    percent="${BASH_REMATCH[1]}"
    if [ -t 2 ]; then
      printf '\r  %3d%%' "$percent" >&2
    elif [ $((percent / 25)) -gt $((shown / 25)) ] || [ "$shown" -lt 0 ]; then
      echo "  $percent%" >&2
    fi
    shown="$percent"
  fi
done
status="${PIPESTATUS[0]}"
set -e
[ -t 2 ] && printf '\r' >&2
if [ "$status" -ne 0 ]; then
  echo "The build failed; its output:" >&2
  cat "$log" >&2
  exit "$status"
fi
[ -t 2 ] && printf '  done\n' >&2 || echo "  done" >&2
