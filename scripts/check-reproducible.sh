#!/usr/bin/env bash
# Checks that the release files do not depend on where or when they are built:
# clones the last commit twice, at two paths of different lengths, and runs
# scripts/release.sh in each, one after the other, with different umasks and
# time zones and no compiler cache, then compares the two SHA256SUMS and every
# file. Slow (two whole builds of the three targets); not part of ./test.
#   scripts/check-reproducible.sh [KEEP_DIR]   KEEP_DIR keeps both clones' dist/
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
keep="${1:-}"
"$root/scripts/setup.sh" --release
work="$(mktemp -d /tmp/te-reproducible.XXXXXX)"
trap 'rm -rf "$work"' EXIT
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
export CCACHE_DISABLE=1

first="$work/a/trance-energy"
second="$work/second/clone/at/a/longer/path/trance-energy"
commit="$(git -C "$root" rev-parse HEAD)"
for clone in "$first" "$second"; do
  git clone -q --no-hardlinks "$root" "$clone"
  git -C "$clone" checkout -q "$commit"
done
echo "check-reproducible: commit $commit" >&2
echo "check-reproducible: first build in $first" >&2
(cd "$first" && umask 022 && TZ=UTC scripts/release.sh) >"$work/first.log" 2>&1 || { cat "$work/first.log"; exit 1; }
echo "check-reproducible: second build in $second" >&2
(cd "$second" && umask 077 && TZ=Pacific/Kiritimati scripts/release.sh) >"$work/second.log" 2>&1 || { cat "$work/second.log"; exit 1; }

if [ -n "$keep" ]; then
  mkdir -p "$keep/first" "$keep/second"
  cp "$first"/dist/* "$keep/first/"
  cp "$second"/dist/* "$keep/second/"
fi
echo "check-reproducible: SHA256SUMS of the first build:" >&2
cat "$first/dist/SHA256SUMS"
status=0
for file in $(cd "$first/dist" && ls); do
  if cmp -s "$first/dist/$file" "$second/dist/$file"; then
    echo "check-reproducible: same: $file ($(stat -c %s "$first/dist/$file") bytes)"
  else
    echo "check-reproducible: DIFFERENT: $file"
    status=1
  fi
done
[ "$(cd "$first/dist" && ls)" = "$(cd "$second/dist" && ls)" ] || { echo "check-reproducible: the two dist/ folders list different files"; status=1; }
[ "$status" -eq 0 ] && echo "check-reproducible: both builds gave identical files"
exit "$status"
