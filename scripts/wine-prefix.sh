#!/usr/bin/env bash
# Creates the private 32-bit Wine prefix given as $1 once; later calls only make
# sure its test settings are in place.
set -euo pipefail
prefix="$1"
export VANTREL_WINEPREFIX="$prefix"
. "$(dirname "$0")/wine-env.sh"

if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  wineboot -i </dev/null >/dev/null 2>&1 || true
  wineserver -w
fi
if [ ! -f "$prefix/.vantrel-settings" ]; then
  # No crash dialog: a crashing test must end with an exit code.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wineserver -w
  touch "$prefix/.vantrel-settings"
fi
