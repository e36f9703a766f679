#!/usr/bin/env bash
# Installs the Debian packages the build needs, when missing.
#   scripts/setup.sh          what the show's build and run need (./run)
#   scripts/setup.sh --windows  also the mingw-w64 cross compiler (scripts/build-windows.sh)
#   scripts/setup.sh --web      also emscripten (scripts/build-web.sh)
#   scripts/setup.sh --tests    also the test, sanitizer, fuzzing, cross-build, Wine and browser
#                               tools (./test)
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
case "${1:-}" in
  --windows) packages+=("${windows_packages[@]}") ;;
  --web) packages+=("${web_packages[@]}") ;;
  --tests)
    packages+=(
      "${windows_packages[@]}"
      "${web_packages[@]}" chromium firefox-esr webkit2gtk-driver python3
      valgrind clang libclang-rt-dev
      xvfb xdotool
      googletest wine wine64 pulseaudio pulseaudio-utils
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
