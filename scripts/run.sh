#!/usr/bin/env bash
# Runs the real program under Wine on the simulated card: installs what is missing,
# builds, prepares the private Wine prefix and a demo work directory, and starts the
# program on $DISPLAY (or on a private Xvfb when there is no display).
#   VANTREL_DEMO_CARD=nvidia|amd   which simulated card (default nvidia)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VANTREL_BUILD_DIR:-$root/build}"
cd "$root"

bash scripts/setup.sh
VANTREL_BUILD_WHAT=win32 . scripts/build.sh
bash scripts/wine-prefix.sh "$build/win32/wineprefix"
# The simulated card's libraries go where a graphics driver puts them.
bash scripts/driver-libraries.sh install "$build/win32/wineprefix" "$build/win32/standins"

export VANTREL_WINEPREFIX="$build/win32/wineprefix"
export VANTREL_STANDINS="$build/win32/standins"
. scripts/wine-env.sh

private_display=0
if [ -z "${DISPLAY:-}" ]; then
  . scripts/xvfb.sh
  xvfb_start
  trap xvfb_stop EXIT
  private_display=1
  echo "run: no display given; running on a private Xvfb ($DISPLAY), driven by scripts/demo_drive.py"
fi

card="${VANTREL_DEMO_CARD:-nvidia}"
case "$card" in
  nvidia) vendor=0x10de device=0x1b80 scenario=demo/nvidia-scenario.ini ;;
  amd)    vendor=0x1002 device=0x67df scenario=demo/amd-scenario.ini ;;
  *) echo "run: unknown card $card" >&2; exit 2 ;;
esac

work="$build/demo-workdir"
mkdir -p "$work"
cp demo/Support.cfg "$work/Support.cfg"
cp "$scenario" "$work/scenario.ini"
rm -f "$work/scenario.state" "$work/scenario.journal"
for tool in devcon64.exe devcon86.exe; do
  cp "$VANTREL_STANDINS/$tool" "$work/"
done
winwork="Z:${work//\//\\}"
export VANTREL_SIM_SCENARIO="$winwork\\scenario.ini"
export VANTREL_SIM_STATE="$winwork\\scenario.state"
export VANTREL_SIM_JOURNAL="$winwork\\scenario.journal"

wine reg add 'HKLM\Software\Vantrel\ZEVOvuZizorev' /v WorkDir /t REG_SZ /d "$winwork" /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Direct3D' /v VideoPciVendorID /t REG_DWORD /d $vendor /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Direct3D' /v VideoPciDeviceID /t REG_DWORD /d $device /f >/dev/null 2>&1

echo "run: starting VantrelZEVOvuZizorev.exe on the simulated $card card (work directory $work)"
echo "run: watch the card live with: VANTREL_SIM_SCENARIO='$VANTREL_SIM_SCENARIO' wine $VANTREL_STANDINS/vantrel-simctl.exe watch"
if [ "$private_display" = 1 ]; then
  export VANTREL_BIN_DIR="$build/win32/bin" VANTREL_DEMO_SHOTS="$build/shots" VANTREL_E2E_WORK="$build/e2e-work"
  /usr/bin/python3 scripts/demo_drive.py
  echo "run: screenshots in $build/shots"
else
  set +e
  wine "$build/win32/bin/VantrelZEVOvuZizorev.exe"
  echo "run: the program ended with exit code $?"
  set -e
fi
wineserver -w
echo "run: the program's driver calls are in $work/scenario.journal"
