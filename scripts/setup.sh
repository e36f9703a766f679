#!/usr/bin/env bash
# Installs the Debian packages the build needs, when missing.
#   scripts/setup.sh          what the show's build and run need (./run)
#   scripts/setup.sh --windows  also the mingw-w64 cross compiler (scripts/build-windows.sh)
#   scripts/setup.sh --web      also emscripten (scripts/build-web.sh)
#   scripts/setup.sh --release  also both cross builds' tools and help2man (scripts/release.sh)
#   scripts/setup.sh --tests    also the test, sanitizer, fuzzing, cross-build, Wine and browser
#                               tools (./test) and the measuring scripts' tools
# The plain set-up is enough for scripts/build.sh to build everything, the
# benchmarks included (te_scene_frames's --profile wants valgrind's header, --tests).
set -euo pipefail

# The show: compilers, its libraries, ffmpeg for captures to video. GoogleTest
# and Google Benchmark are small and let ./run and ./test share one configured
# build folder.
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libstb-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri libegl-mesa0
  libgtest-dev libgmock-dev libbenchmark-dev
  ffmpeg
)
windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64)
web_packages=(emscripten)
# The release files: the man pages are made from each program's --help; the
# zips are written by python3's zipfile, the package by CPack and dpkg's tools.
release_packages=("${windows_packages[@]}" "${web_packages[@]}" help2man python3 dpkg-dev)
case "${1:-}" in
  --windows) packages+=("${windows_packages[@]}") ;;
  --web) packages+=("${web_packages[@]}") ;;
  --release) packages+=("${release_packages[@]}") ;;
  --tests)
    packages+=(
      "${release_packages[@]}" chromium firefox-esr webkit2gtk-driver
      valgrind clang libclang-rt-dev
      xvfb xdotool x11-xserver-utils
      googletest wine wine64 pulseaudio pulseaudio-utils icoutils
      sox  # scripts/content-measure.sh
      clang-format  # .clang-format, the house style
    )
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
