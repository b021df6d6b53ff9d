#!/usr/bin/env bash
# Sets up the machine, builds both trees and runs every test: the portable tests
# natively (with sanitizers), the Windows tests and the end-to-end tests under Wine
# on a private Xvfb display.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VANTREL_BUILD_DIR:-$root/build}"
cd "$root"

bash scripts/setup.sh || exit 1
. scripts/build.sh || exit 1

failed=0
summary=()
run_ctest() {  # name, dir, extra args...
  local name=$1 dir=$2; shift 2
  local log="$build/ctest-$name.log"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  [ "$rc" -eq 0 ] || failed=1
  summary+=("$name: $(grep -E 'tests passed|tests failed' "$log" | tail -1)")
}

run_ctest native "$build/native" -j"$(nproc)"

bash scripts/wine-prefix.sh "$build/win32/wineprefix" || exit 1
bash scripts/driver-libraries.sh install "$build/win32/wineprefix" "$build/win32/standins" || exit 1
. scripts/xvfb.sh
xvfb_start || exit 1
export VANTREL_WINEPREFIX="$build/win32/wineprefix"
export VANTREL_STANDINS="$build/win32/standins"
(
  . scripts/wine-env.sh
  wineserver -p
  wine wineboot </dev/null >/dev/null 2>&1
)
run_ctest win32 "$build/win32" -j1
(
  . scripts/wine-env.sh
  wineserver -k 2>/dev/null
)
xvfb_stop

printf '%s\n' "${summary[@]}"
exit $failed
