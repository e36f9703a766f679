#!/usr/bin/env bash
# The release files, made by scripts/release.sh into a temporary folder from
# the build folders the other tests use (build/, build-windows/, build-web/,
# brought up to date there; test-web.sh and test-windows.sh run the same files):
#   - the package: its file list, its control fields, and, unpacked into a
#     temporary root, the programs (--version, --help), the manuals, the menu
#     entry's command and icon
#   - the Windows zip: its entries, the programs byte for byte those of
#     build-windows/, CRLF text files
#   - the web zip: the page's three files byte for byte those of build-web/
#   - fixed dates and modes in both zips and the package, SHA256SUMS; a second
#     run at another time with another umask and time zone gives the same bytes
# Run by ./test; needs what scripts/setup.sh installs.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

passed=0
failed=0
pass() { echo "test-release: ok: $1"; passed=$((passed + 1)); }
fail() { echo "test-release: FAILED: $1"; failed=$((failed + 1)); }

work="$(mktemp -d /tmp/te-release-test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
echo "test-release: building the release files"
"$root/scripts/release.sh" "$work/dist" >"$work/release.log" 2>&1 || { cat "$work/release.log"; echo "test-release: scripts/release.sh failed"; exit 1; }

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/CMakeCache.txt")"
epoch="$(git -C "$root" log -1 --format=%ct)"
deb="$work/dist/trance-energy_${version}_amd64.deb"
windows_zip="$work/dist/trance-energy-$version-windows-x64.zip"
web_zip="$work/dist/trance-energy-$version-web.zip"
for file in "$deb" "$windows_zip" "$web_zip" "$work/dist/SHA256SUMS"; do
  [ -f "$file" ] || { echo "test-release: scripts/release.sh made no $(basename "$file")"; ls -l "$work/dist"; exit 1; }
done
echo "test-release: version $version; $(cd "$work/dist" && stat -c '%n %s bytes' * | tr '\n' ';')"

# --- the package ----------------------------------------------------------------
expected_files='./usr/bin/trance-energy
./usr/bin/xmrender
./usr/share/applications/trance-energy.desktop
./usr/share/doc/trance-energy/copyright
./usr/share/icons/hicolor/256x256/apps/trance-energy.png
./usr/share/icons/hicolor/48x48/apps/trance-energy.png
./usr/share/man/man1/trance-energy.1.gz
./usr/share/man/man1/xmrender.1.gz'
dpkg-deb -c "$deb" >"$work/contents"
files="$(awk '$1 !~ /^d/ {print $6}' "$work/contents" | sort)"
if [ "$files" = "$expected_files" ]; then pass "the package holds the expected files"; else
  diff <(echo "$expected_files") <(echo "$files"); fail "the package's files"; fi
# Programs 755, everything else 644, folders 755, all root's.
modes="$(awk '{print $1, $2, $6}' "$work/contents" | awk '
  $3 ~ /\/$/ { if ($1 != "drwxr-xr-x") print; next }
  $3 ~ /^\.\/usr\/bin\// { if ($1 != "-rwxr-xr-x") print; next }
  $1 != "-rw-r--r--" { print }
  $2 != "root/root" { print }')"
[ -z "$modes" ] && pass "the package's modes and owners" || { echo "$modes"; fail "the package's modes or owners"; }
stamp="$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M')"
other_dates="$(awk -v stamp="$stamp" '$4 " " $5 != stamp' "$work/contents")"
[ -z "$other_dates" ] && pass "every file of the package dated $stamp (the last commit)" || { echo "$other_dates"; fail "the package's dates"; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = trance-energy ] && [ "$(field Version)" = "$version" ] && [ "$(field Architecture)" = amd64 ] \
  && pass "control: Package trance-energy, Version $version, Architecture amd64" \
  || fail "control: $(field Package) $(field Version) $(field Architecture)"
depends="$(field Depends)"
# The package names in Depends, alternatives and versions aside.
depends_names="$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')"
missing=""
for library in libc6 libstdc++6 libsdl2-2.0-0 libgl1 libglu1-mesa; do
  grep -Fqx "$library" <<<"$depends_names" || missing+=" $library"
done
[ -z "$missing" ] && pass "Depends: $depends" || fail "Depends lacks$missing: $depends"
[ "$(field Suggests)" = ffmpeg ] && pass "Suggests: ffmpeg" || fail "Suggests: $(field Suggests)"

installed="$work/root"
dpkg -x "$deb" "$installed"
output="$("$installed/usr/bin/trance-energy" --version 2>&1)"
[ "$output" = "trance-energy $version" ] && pass "the packaged trance-energy --version: $output" || fail "trance-energy --version: $output"
if output="$("$installed/usr/bin/xmrender" --help 2>&1)" && grep -q '^usage: xmrender' <<<"$output"; then
  pass "the packaged xmrender --help"
else
  echo "$output"; fail "xmrender --help"
fi
for program in trance-energy xmrender; do
  page="$installed/usr/share/man/man1/$program.1.gz"
  text="$(zcat "$page")"
  if grep -q "^\.TH $(tr a-z A-Z <<<"$program") \"1\" .*\"$program $version\"" <<<"$text" \
     && grep -qF -- '\-\-version' <<<"$text"; then
    pass "the manual page of $program (section 1, version $version, its options)"
  else
    fail "the manual page of $program"
  fi
done
desktop="$installed/usr/share/applications/trance-energy.desktop"
command="$(sed -n 's/^Exec=//p' "$desktop" | awk '{print $1}')"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
if [ -x "$installed/usr/bin/$command" ] && [ -f "$installed/usr/share/icons/hicolor/256x256/apps/$icon.png" ] \
   && grep -qx 'Type=Application' "$desktop"; then
  pass "the menu entry starts /usr/bin/$command with the icon $icon"
else
  fail "the menu entry: Exec $command, Icon $icon"
fi
if cmp -s "$installed/usr/share/icons/hicolor/256x256/apps/trance-energy.png" "$root/build/icon/trance-energy-256.png"; then
  pass "the package's icon is the one made from the logo"
else
  fail "the package's icon differs from build/icon/trance-energy-256.png"
fi

# --- the zips ----------------------------------------------------------------------
# zip_entries ZIP: "name mode date" per entry, in the zip's order.
zip_entries() {
  python3 - "$1" <<'PYTHON'
import sys, zipfile
for info in zipfile.ZipFile(sys.argv[1]).infolist():
    print(info.filename, oct(info.external_attr >> 16), "%04d-%02d-%02dT%02d:%02d:%02d" % info.date_time)
PYTHON
}
zip_stamp="$(date -u -d "@$epoch" '+%Y-%m-%dT%H:%M:')$(printf %02d $(( $(date -u -d "@$epoch" +%-S) / 2 * 2 )))"
check_zip() {  # ZIP FOLDER NAME...: the entries, in this order, dated and with modes fixed
  local zip="$1" folder="$2"
  shift 2
  local expected="$folder/ 0o40755 $zip_stamp"
  for name in "$@"; do expected+=$'\n'"$folder/$name 0o100644 $zip_stamp"; done
  local actual
  actual="$(zip_entries "$zip")"
  if [ "$actual" = "$expected" ]; then pass "$(basename "$zip"): its entries in order, dated $zip_stamp, modes 644"; else
    diff <(echo "$expected") <(echo "$actual"); fail "$(basename "$zip")'s entries"; fi
}
check_zip "$windows_zip" "trance-energy-$version" trance-energy.exe xmrender.exe README.txt screenshot.png LICENSE.txt
check_zip "$web_zip" "trance-energy-$version-web" index.html trance-energy.js trance-energy.wasm
unzip -q "$windows_zip" -d "$work/windows"
unzip -q "$web_zip" -d "$work/web"
for program in trance-energy xmrender; do
  if cmp -s "$work/windows/trance-energy-$version/$program.exe" "$root/build-windows/$program.exe"; then
    pass "$program.exe in the zip is build-windows/$program.exe"
  else
    fail "$program.exe in the zip differs from build-windows/$program.exe"
  fi
done
readme="$work/windows/trance-energy-$version/README.txt"
if [ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] && grep -q "trance energy $version" "$readme" \
   && ! grep -q @VERSION@ "$readme"; then
  pass "README.txt names version $version and has CRLF line ends"
else
  fail "README.txt: version or line ends"
fi
for file in index.html trance-energy.js trance-energy.wasm; do
  if cmp -s "$work/web/trance-energy-$version-web/$file" "$root/build-web/$file"; then
    pass "the web zip's $file is build-web/$file"
  else
    fail "the web zip's $file differs from build-web/$file"
  fi
done

# --- checksums, and the same bytes again ---------------------------------------
if (cd "$work/dist" && sha256sum --quiet -c SHA256SUMS) && [ "$(awk '{print $2}' "$work/dist/SHA256SUMS" | sort | tr '\n' ' ')" = \
   "$(cd "$work/dist" && ls trance-energy* | sort | tr '\n' ' ')" ]; then
  pass "SHA256SUMS covers the three files and matches"
else
  fail "SHA256SUMS"
fi
# Nothing is rebuilt; the package, manuals and zips are made again.
(umask 077 && TZ=Asia/Kathmandu "$root/scripts/release.sh" "$work/again") >"$work/again.log" 2>&1 || { cat "$work/again.log"; fail "scripts/release.sh a second time"; }
if cmp -s "$work/dist/SHA256SUMS" "$work/again/SHA256SUMS"; then
  pass "a second run (another time, umask 077, another time zone) gives the same bytes"
else
  diff "$work/dist/SHA256SUMS" "$work/again/SHA256SUMS"; fail "a second run gives different files"
fi

echo "test-release: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
