#!/usr/bin/env bash
# Runs the real program under Wine on a simulated card: installs what is missing,
# builds, prepares the private Wine prefix and a work directory with a Support.cfg for
# the chosen card and skin, and starts the program on $DISPLAY. Without a display it
# runs on a private Xvfb and a short tour drives the window and saves screenshots.
#
# Choices (flag, or the environment variable beside it):
#   --card gtx1080|gtx980|rx480   VANTREL_CARD        simulated card (default gtx1080)
#   --vendor nvidia|amd           VANTREL_DEMO_CARD   that vendor's card (gtx1080 / rx480)
#   --skin yallow|red|dual        VANTREL_SKIN        skin written into Support.cfg
#                                                     (default: the card's own: red, dual, yallow)
#   --load PERCENT                VANTREL_LOAD        GPU load; heats the card (default 40)
#   --ramp FROM:TO:SECONDS        VANTREL_RAMP        GPU temperature ramp instead of the model
#   --time-scale N                VANTREL_TIME_SCALE  simulated seconds per second (default 1)
#   --tour                        VANTREL_TOUR=1      drive the tour even on a display
#   --shots DIR                   VANTREL_SHOTS       tour screenshots (default build/shots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VANTREL_BUILD_DIR:-$root/build}"
cd "$root"

usage() { sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; }

card="${VANTREL_CARD:-}"
vendor="${VANTREL_DEMO_CARD:-}"
skin="${VANTREL_SKIN:-}"
load="${VANTREL_LOAD:-40}"
ramp="${VANTREL_RAMP:-}"
time_scale="${VANTREL_TIME_SCALE:-1}"
tour="${VANTREL_TOUR:-0}"
shots="${VANTREL_SHOTS:-$build/shots}"
while [ $# -gt 0 ]; do
  case "$1" in
    --card) card="$2"; shift 2 ;;
    --vendor) vendor="$2"; shift 2 ;;
    --skin) skin="$2"; shift 2 ;;
    --load) load="$2"; shift 2 ;;
    --ramp) ramp="$2"; shift 2 ;;
    --time-scale) time_scale="$2"; shift 2 ;;
    --tour) tour=1; shift ;;
    --shots) shots="$2"; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "run: unknown choice $1 (try --help)" >&2; exit 2 ;;
  esac
done

if [ -z "$card" ]; then
  case "${vendor:-nvidia}" in
    nvidia) card=gtx1080 ;;
    amd) card=rx480 ;;
    *) echo "run: unknown vendor $vendor (nvidia or amd)" >&2; exit 2 ;;
  esac
fi
# Wine's WMI reports only PCI ids it knows, and always a zero subsystem, so these are
# the cards a Support.cfg section can name here.
case "$card" in
  gtx1080) pci="0x10de 0x1b80" key=10DE_1B80_0000_0000 name="GeForce GTX 1080" own_skin=red
           card_lines=$'display = 1\nvbios_revision = 0x86\nvbios_oem_revision = 0x4' ;;
  gtx980)  pci="0x10de 0x13c0" key=10DE_13C0_0000_0000 name="GeForce GTX 980" own_skin=dual
           card_lines=$'display = 1\nvbios_revision = 0x84\nvbios_oem_revision = 0x2' ;;
  rx480)   pci="0x1002 0x67df" key=1002_67DF_0000_0000 name="Radeon RX 480" own_skin=yallow
           card_lines=$'vbios = 113-C9401100-101\ncrossfire_supported = 0\nulps = none' ;;
  *) echo "run: unknown card $card (gtx1080, gtx980 or rx480)" >&2; exit 2 ;;
esac
skin="${skin:-$own_skin}"
case "$skin" in yallow|red|dual) ;; *) echo "run: unknown skin $skin (yallow, red or dual)" >&2; exit 2 ;; esac
[[ "$load" =~ ^[0-9]+$ ]] && [ "$load" -le 100 ] || { echo "run: --load takes 0..100" >&2; exit 2; }
[[ "$time_scale" =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "run: --time-scale takes a positive number" >&2; exit 2; }
gpu_temp=model
if [ -n "$ramp" ]; then
  [[ "$ramp" =~ ^([0-9]+):([0-9]+):([0-9]+)$ ]] || { echo "run: --ramp takes FROM:TO:SECONDS, e.g. 40:90:60" >&2; exit 2; }
  gpu_temp="ramp ${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]}"
fi

bash scripts/setup.sh
VANTREL_BUILD_WHAT=win32 . scripts/build.sh
bash scripts/wine-prefix.sh "$build/win32/wineprefix"
# The simulated card's libraries go where a graphics driver puts them.
bash scripts/driver-libraries.sh install "$build/win32/wineprefix" "$build/win32/standins"

export VANTREL_WINEPREFIX="$build/win32/wineprefix"
export VANTREL_STANDINS="$build/win32/standins"
. scripts/wine-env.sh

if [ -z "${DISPLAY:-}" ]; then
  . scripts/xvfb.sh
  xvfb_start
  # Also after a failed tour: nothing of this run (a guardian restoring the card) may
  # outlive it and touch the next run's card.
  trap 'wineserver -k 2>/dev/null || true; xvfb_stop' EXIT
  tour=1
  echo "run: no display given; running on a private Xvfb ($DISPLAY), driven by scripts/demo_drive.py"
fi

work="$build/demo-workdir"
mkdir -p "$work"
curve="40/30;60/45;75/70;85/100"
cat > "$work/Support.cfg" <<EOF
; Written by scripts/run.sh for the simulated $name (see package/Support.cfg for every key).
[$key]
PN=N/A
Name=$name (simulated)
Skin=$skin
Curve=$curve
SmartOne=$curve
SmartTwo=$curve
NvTransDuty=0
EOF
cat > "$work/scenario.ini" <<EOF
# The simulated machine of this run (sim/README.md): one $name.
[sim]
time_scale = $time_scale
restart_ms = 1500
[card0]
id = $key
name = $name
$card_lines
load = $load
gpu_temp = $gpu_temp
curve = 40 55 70 85 / 77 115 178 255
EOF
rm -f "$work/scenario.state" "$work/scenario.journal"
for tool in devcon64.exe devcon86.exe; do
  cp "$VANTREL_STANDINS/$tool" "$work/"
done
winwork="Z:${work//\//\\}"
export VANTREL_SIM_SCENARIO="$winwork\\scenario.ini"
export VANTREL_SIM_STATE="$winwork\\scenario.state"
export VANTREL_SIM_JOURNAL="$winwork\\scenario.journal"

read -r vendor_id device_id <<<"$pci"
wine reg add 'HKLM\Software\Vantrel\ZEVOvuZizorev' /v WorkDir /t REG_SZ /d "$winwork" /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Direct3D' /v VideoPciVendorID /t REG_DWORD /d "$vendor_id" /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Direct3D' /v VideoPciDeviceID /t REG_DWORD /d "$device_id" /f >/dev/null 2>&1

simctl="WINEPREFIX='$WINEPREFIX' WINEARCH=win32 WINEDEBUG=-all VANTREL_SIM_SCENARIO='$VANTREL_SIM_SCENARIO' wine '$VANTREL_STANDINS/vantrel-simctl.exe'"
echo "run: starting VantrelZEVOvuZizorev.exe on the simulated $name, skin $skin, load $load %, GPU temperature $gpu_temp, time scale $time_scale (work directory $work)"
echo "run: watch the card live (another terminal):  $simctl watch"
echo "run: raise the load while the program runs:   $simctl set card0.load=95"
if [ "$tour" = 1 ]; then
  export VANTREL_BIN_DIR="$build/win32/bin" VANTREL_TOOLS="$build/win32/tools" VANTREL_DEMO_SHOTS="$shots" \
         VANTREL_DEMO_WORK="$work" VANTREL_E2E_WORK="$build/e2e-work"
  /usr/bin/python3 scripts/demo_drive.py
  echo "run: screenshots in $shots"
else
  set +e
  wine "$build/win32/bin/VantrelZEVOvuZizorev.exe"
  echo "run: the program ended with exit code $?"
  set -e
fi
wineserver -w
echo "run: the program's driver calls are in $work/scenario.journal"
