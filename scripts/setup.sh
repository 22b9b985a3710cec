#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the programs and the tests need
# and this machine does not have yet. Extra package names given as arguments are
# installed too (the benchmark asks for its own).
#   setup.sh [--windows] [PACKAGE ...]
# --windows (or TOVAMO_WINDOWS=1) adds the Windows tier: the MinGW-w64 cross compiler,
# Wine, GoogleTest's source and the header-only libraries of the Windows build.
set -euo pipefail

windows=${TOVAMO_WINDOWS:-0}
if [ "${1:-}" = "--windows" ]; then
  windows=1
  shift
fi

packages=(
  build-essential cmake ninja-build pkg-config
  clang-format                          # the style check of the tests
  libopencv-dev                         # the template matcher's float filter
  libstb-dev                            # the template bitmap decoder
  libx11-dev libxtst-dev libxext-dev    # Xlib, XTest, MIT-SHM
  libx11-xcb-dev                        # pipelined window-title requests
  libgtest-dev                          # unit and integration tests
  xvfb openbox x11-utils xauth          # the private display of the tests and the main job
  x11-xkb-utils                         # setxkbmap: the exact-typing tests switch keyboard layouts
  fonts-noto-cjk                        # Japanese texts on screen
  fonts-ipafont-gothic                  # the dialog font: the metrics of the Japanese Windows UI fonts
  qt6-translations-l10n                 # Qt's own dialogs (file dialogs) in Japanese
  qt6-base-dev qt6-base-dev-tools libgl-dev  # the Tovamo and Plotwick windows
  imagemagick                           # screenshots
  libpng-dev                            # tovamo-run's report pictures
  libxml2-utils                         # xmllint: the tests check the JUnit files against a schema
  clang libclang-rt-14-dev              # the fuzz targets (libFuzzer) that the tests run briefly
  "$@"
)
if [ "$windows" = 1 ]; then
  packages+=(
    g++-mingw-w64-x86-64-posix            # the Windows cross compiler (static runtime)
    wine wine64                           # runs the Windows tier's tests
    googletest                            # GoogleTest's source, built with the cross compiler
    libeigen3-dev                         # header-only FFT of the Windows matcher
    libstb-dev                            # header-only bitmap reader of the Windows matcher
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
