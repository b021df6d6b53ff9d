#!/usr/bin/env bash
# Measures the program's footprint under Wine beside our bare dialog (a benchmark run
# by hand, not a test; about 15 minutes with the defaults). Builds the Windows tree,
# prepares the private prefix, starts a private Xvfb and prints the figures.
#   bash scripts/footprint.sh [--card nvidia|amd] [--runs 5] [--idle 60] [--smart 60] [--minutes 10]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VANTREL_BUILD_DIR:-$root/build}"
cd "$root"

VANTREL_BUILD_WHAT=win32 . scripts/build.sh
bash scripts/wine-prefix.sh "$build/win32/wineprefix"
bash scripts/driver-libraries.sh install "$build/win32/wineprefix" "$build/win32/standins"
export VANTREL_WINEPREFIX="$build/win32/wineprefix" VANTREL_STANDINS="$build/win32/standins"
export VANTREL_BIN_DIR="$build/win32/bin" VANTREL_TOOLS="$build/win32/tools" VANTREL_E2E_WORK="$build/e2e-work"
. scripts/wine-env.sh
. scripts/xvfb.sh
xvfb_start
trap 'wineserver -k 2>/dev/null; xvfb_stop' EXIT
# One wineserver for the whole run, as a desktop session has.
wineserver -p
wine wineboot </dev/null >/dev/null 2>&1
/usr/bin/python3 scripts/footprint.py "$@"
