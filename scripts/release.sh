#!/usr/bin/env bash
# Builds every download from this checkout into dist/ (or DIST_DIR):
#   trance-energy-VERSION-windows-x64.zip  trance-energy.exe, xmrender.exe, README.txt,
#                                          screenshot.png, LICENSE.txt
#   trance-energy_VERSION_amd64.deb        the Linux programs, manuals, menu entry, icon
#   trance-energy-VERSION-web.zip          the page: index.html, trance-energy.js, .wasm
#   SHA256SUMS                             over the three
#     scripts/release.sh [DIST_DIR]
# The programs come from the usual build folders (build/, build-windows/,
# build-web/), built or brought up to date here. The same commit gives the same
# bytes on any machine with Debian 12's tools, in any folder, at any time: every
# date inside the files is the last commit's, no path of the checkout is
# compiled in (see CMakeLists.txt), and the zips list their files in a fixed
# order with fixed modes. scripts/check-reproducible.sh checks this.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/dist}"
"$root/scripts/setup.sh" --release

# Every date inside the files: the last commit's time.
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)"
if [ -z "$SOURCE_DATE_EPOCH" ]; then
  echo "release: $root is not a git checkout with a commit; its last commit's time dates the files" >&2
  exit 1
fi
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C
umask 022

work="$(mktemp -d /tmp/te-release.XXXXXX)"
trap 'rm -rf "$work"' EXIT
# quietly LOG COMMAND...: runs the command, showing its output only when it fails.
quietly() {
  local log="$work/$1.log"
  shift
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "release: failed: $*" >&2
    exit 1
  fi
}

echo "release: building the Linux programs" >&2
quietly linux "$root/scripts/build.sh" "$root/build" -DTE_SANITIZE=OFF -DTE_TSAN=OFF -DTE_FUZZ=OFF \
  --target trance-energy --target xmrender --target te_icon
echo "release: building the Windows programs" >&2
quietly windows "$root/scripts/build-windows.sh" "$root/build-windows"
echo "release: building the page" >&2
quietly web "$root/scripts/build-web.sh" "$root/build-web"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/CMakeCache.txt")"
[ -n "$version" ] || { echo "release: no project version in build/CMakeCache.txt" >&2; exit 1; }
windows_zip="trance-energy-$version-windows-x64.zip"
web_zip="trance-energy-$version-web.zip"
deb="trance-energy_${version}_amd64.deb"
mkdir -p "$work/files"

echo "release: $deb" >&2
quietly cpack bash -c 'cd "$1" && cpack -G DEB -B "$2"' cpack "$root/build" "$work/cpack"
cp "$work/cpack/$deb" "$work/files/$deb"

# zip_files ZIP FOLDER NAME=FILE...: a zip whose entries FOLDER/NAME hold the
# files' bytes, in the order given, each dated SOURCE_DATE_EPOCH (UTC) with
# mode 644 (755 for folders), compressed at level 9.
zip_files() {
  python3 - "$@" <<'PYTHON'
import os, sys, time, zipfile
target, folder, entries = sys.argv[1], sys.argv[2], sys.argv[3:]
stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
stamp = max(stamp, (1980, 1, 1, 0, 0, 0))  # the oldest date a zip can hold
def entry(name, mode):
    info = zipfile.ZipInfo(name, date_time=stamp)
    info.create_system = 3  # Unix, so the mode below is read
    info.external_attr = mode << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    return info
with zipfile.ZipFile(target, "w") as archive:
    directory = entry(folder + "/", 0o40755)
    directory.compress_type = zipfile.ZIP_STORED
    archive.writestr(directory, b"")
    for pair in entries:
        name, path = pair.split("=", 1)
        with open(path, "rb") as source:
            archive.writestr(entry(folder + "/" + name, 0o100644), source.read(), compresslevel=9)
PYTHON
}

echo "release: $windows_zip" >&2
# Text files for Windows have CRLF line ends.
sed "s/@VERSION@/$version/" "$root/packaging/README.txt" | sed 's/$/\r/' >"$work/README.txt"
sed 's/$/\r/' "$root/LICENSE" >"$work/LICENSE.txt"
zip_files "$work/files/$windows_zip" "trance-energy-$version" \
  "trance-energy.exe=$root/build-windows/trance-energy.exe" \
  "xmrender.exe=$root/build-windows/xmrender.exe" \
  "README.txt=$work/README.txt" \
  "screenshot.png=$root/docs/scene-1.png" \
  "LICENSE.txt=$work/LICENSE.txt"

echo "release: $web_zip" >&2
zip_files "$work/files/$web_zip" "trance-energy-$version-web" \
  "index.html=$root/build-web/index.html" \
  "trance-energy.js=$root/build-web/trance-energy.js" \
  "trance-energy.wasm=$root/build-web/trance-energy.wasm"

(cd "$work/files" && sha256sum "$windows_zip" "$deb" "$web_zip" >SHA256SUMS)
mkdir -p "$out"
for file in "$windows_zip" "$deb" "$web_zip" SHA256SUMS; do
  mv -f "$work/files/$file" "$out/$file"
done
echo "release: in $out:" >&2
(cd "$out" && ls -l "$windows_zip" "$deb" "$web_zip" SHA256SUMS && cat SHA256SUMS)
