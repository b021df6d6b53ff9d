#!/usr/bin/env bash
# Pictures of the main window in every skin and vendor and with a fan being changed,
# taken from the real dialog on the simulated card under Wine (tests/win32/app/
# MainWindowShots.cpp): PNG files with the window's shape as transparency.
#   bash scripts/screenshots.sh [output folder]     (default docs/screenshots)
# Installs what is missing and builds what it needs; runs on a private Xvfb when no
# DISPLAY is set. VANTREL_SHOTS_PREBUILT=1 skips set-up and build (the test suite,
# which also names the program in VANTREL_SHOTS_EXE); VANTREL_SHOTS_ONLY=a,b takes
# only those scenes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VANTREL_BUILD_DIR:-$root/build}"
out="${1:-$root/docs/screenshots}"
cd "$root"

if [ -z "${VANTREL_SHOTS_PREBUILT:-}" ]; then
  bash scripts/setup.sh
  cmake -S "$root" -B "$build/win32" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" >/dev/null
  cmake --build "$build/win32" --target main_window_shots vantrel_standins
  bash scripts/wine-prefix.sh "$build/win32/wineprefix"
  bash scripts/driver-libraries.sh install "$build/win32/wineprefix" "$build/win32/standins"
fi
export VANTREL_WINEPREFIX="${VANTREL_WINEPREFIX:-$build/win32/wineprefix}"
export VANTREL_STANDINS="${VANTREL_STANDINS:-$build/win32/standins}"
. scripts/wine-env.sh

if [ -z "${DISPLAY:-}" ]; then
  . scripts/xvfb.sh
  xvfb_start
  trap xvfb_stop EXIT
fi

/usr/bin/python3 scripts/screenshots.py \
  --exe "${VANTREL_SHOTS_EXE:-$build/win32/tests/win32/app/main_window_shots.exe}" --out "$out" \
  ${VANTREL_SHOTS_ONLY:+--only "$VANTREL_SHOTS_ONLY"}
