#!/usr/bin/env bash
# Builds and runs the window-shape benchmark under Wine on a private Xvfb: the
# region of an 800 x 395 background built by the per-pixel scan and by the
# product's builder in one run, with both medians and their ratio, and the cost of
# a cached background switch against copying the region.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VANTREL_BUILD_DIR:-$root/build}"
cd "$root"

cmake -S "$root" -B "$build/win32" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" >/dev/null
cmake --build "$build/win32" --target controls_region_bench -j2 >/dev/null
bash scripts/wine-prefix.sh "$build/win32/wineprefix"

. scripts/xvfb.sh
xvfb_start
export VANTREL_WINEPREFIX="$build/win32/wineprefix"
. scripts/wine-env.sh
trap 'wineserver -k 2>/dev/null; xvfb_stop' EXIT
wineserver -p
wine wineboot </dev/null >/dev/null 2>&1 || true
wine "$build/win32/tests/win32/controls/controls_region_bench.exe" | tr -d '\r'
