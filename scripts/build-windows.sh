#!/usr/bin/env bash
# Cross-builds the show for 64-bit Windows with mingw-w64: build-windows/trance-energy.exe
# and build-windows/xmrender.exe, each one self-contained file.
#   scripts/build-windows.sh [BUILD_DIR] [MORE_TARGETS ...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" --windows
dir="${1:-$root/build-windows}"
shift || true
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$root" -B "$dir" --toolchain "$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" -j "$jobs" --target trance-energy xmrender "$@"
echo "Built $dir/trance-energy.exe and $dir/xmrender.exe"
