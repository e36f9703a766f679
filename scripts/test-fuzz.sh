#!/usr/bin/env bash
# Builds the XM fuzz target with clang (libFuzzer + ASan + UBSan) into build-fuzz,
# replays every kept regression input, then fuzzes from the seed corpus for a
# bounded time (FUZZ_SECONDS, default 60). New crashes land in build-fuzz/crashes:
# copy them to tests/fuzz/regressions/ once fixed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-60}"
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTE_FUZZ=ON -DTE_SANITIZE=ON -DTE_BENCH=OFF >/dev/null
cmake --build "$dir" --target xm_fuzz xm_fuzz_seeds -j 2
fuzzer="$dir/tests/fuzz/xm_fuzz"
corpus="$dir/corpus"
mkdir -p "$corpus" "$dir/crashes"
"$dir/tests/fuzz/xm_fuzz_seeds" "$corpus"

regressions=()
for file in "$root"/tests/fuzz/regressions/*; do
  [ "$(basename "$file")" = README ] && continue
  regressions+=("$file")
done
if [ ${#regressions[@]} -gt 0 ]; then
  echo "replaying ${#regressions[@]} regression inputs"
  "$fuzzer" -runs=1 "${regressions[@]}"
fi

echo "fuzzing for ${seconds} s"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=25 -rss_limit_mb=4096 \
  -artifact_prefix="$dir/crashes/" -print_final_stats=1 "$corpus" 2>&1 | tail -n 25
echo "fuzzing passed"
