#!/usr/bin/env bash
# Sets up the machine, builds both trees and runs every test: the portable tests
# natively (with sanitizers), the Windows tests and the end-to-end tests under Wine
# on a private Xvfb display.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VANTREL_BUILD_DIR:-$root/build}"
cd "$root"

# Where the time goes, printed with the summary.
phases=()
phase_start=$SECONDS
phase_done() {
  phases+=("$1 $((SECONDS - phase_start)) s")
  phase_start=$SECONDS
}

bash scripts/setup.sh || exit 1
phase_done setup
. scripts/build.sh || exit 1
phase_done builds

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

# The Windows tests, one worker per lane pulling test names from a queue; the
# end-to-end modules, the longest, go first. Each test runs through its own ctest, so
# its time-out, output and result are CTest's; the log and the summary line gather them.
run_windows_tests_in_lanes() {
  local dir="$build/win32" log="$build/ctest-win32.log" queue="$lanes_dir/queue" results="$lanes_dir/results"
  ctest --test-dir "$dir" -N | sed -n 's/^ *Test *#[0-9]*: //p' |
    awk '{ print (/^e2e_/ ? 0 : 1) " " NR " " $0 }' | sort -n -k1,1 -k2,2 | cut -d' ' -f3- > "$queue"
  : > "$results"
  : > "$log"
  local total i
  total=$(wc -l < "$queue")
  if [ "$total" -eq 0 ]; then
    echo "test: no Windows tests registered" | tee -a "$log"
    failed=1
    summary+=("win32: no tests")
    return
  fi
  local workers=()
  for ((i = 0; i < lanes; i++)); do
    (
      local name out rc
      while :; do
        name=$(flock "$queue.lock" sh -c 'head -n 1 "$1" && sed -i 1d "$1"' _ "$queue")
        [ -n "$name" ] || break
        out=$(VANTREL_LANE="lane$i" ctest --test-dir "$dir" --output-on-failure --no-tests=error \
                -R "^${name}\$" 2>&1)
        rc=$?
        flock "$log.lock" sh -c 'printf "%s\n" "$1" | tee -a "$2"' _ "[lane$i] $name: $([ $rc -eq 0 ] && echo passed || echo FAILED)
$out" "$log" >/dev/null
        printf '%s %s\n' "$([ $rc -eq 0 ] && echo pass || echo fail)" "$name" >> "$results"
        echo "[lane$i] $(grep -E '^ *1/1 Test' <<<"$out" || echo "$name: no result")"
        [ $rc -eq 0 ] || printf '%s\n' "$out"
      done
    ) &
    workers+=($!)
  done
  # Only the workers: the lanes' Xvfb servers are children of this shell too.
  wait "${workers[@]}"
  local passed failures
  passed=$(grep -c '^pass ' "$results")
  failures=$(sed -n 's/^fail //p' "$results")
  if [ "$passed" -eq "$total" ]; then
    summary+=("win32: 100% tests passed, 0 tests failed out of $total")
  else
    failed=1
    summary+=("win32: $passed of $total tests passed; failed: $(echo $failures)")
  fi
}

run_ctest native "$build/native" -j"$(nproc)"
phase_done "native tests"

# The Windows tests run in lanes, side by side: each lane is its own Wine prefix with
# its own wineserver, Xvfb display and end-to-end work folder (scripts/wine-lane.sh).
# One worker per lane takes the next test from a shared queue and runs it in its lane,
# so a test has its lane to itself for its whole run.
lanes=${VANTREL_TEST_LANES:-2}
[[ "$lanes" =~ ^[1-9][0-9]*$ ]] || { echo "test: VANTREL_TEST_LANES takes a whole number from 1" >&2; exit 2; }
lanes_dir="$build/win32/lanes"
lane_prefix() {  # lane number: lane 0 is the build tree's usual prefix
  if [ "$1" -eq 0 ]; then echo "$build/win32/wineprefix"; else echo "$lanes_dir/lane$1/wineprefix"; fi
}
lane_work() {
  if [ "$1" -eq 0 ]; then echo "$build/win32/e2e-work"; else echo "$lanes_dir/lane$1/e2e-work"; fi
}
bash scripts/wine-prefix.sh "$(lane_prefix 0)" || exit 1
for ((i = 1; i < lanes; i++)); do
  prefix=$(lane_prefix "$i")
  if [ ! -f "$prefix/system.reg" ]; then
    # A copy of lane 0's prefix, made while no wineserver runs on it (much cheaper
    # than booting a new one). A copy breaks nothing: Wine finds a prefix's server
    # by the folder itself, and the prefix holds only relative links.
    rm -rf "$prefix.new"
    mkdir -p "$(dirname "$prefix")"
    cp -a "$(lane_prefix 0)" "$prefix.new" && mv "$prefix.new" "$prefix" || exit 1
  fi
  bash scripts/wine-prefix.sh "$prefix" || exit 1
done
. scripts/xvfb.sh
export VANTREL_STANDINS="$build/win32/standins"
mkdir -p "$lanes_dir"
xvfb_pids=()
stop_lanes() {
  local i
  for ((i = 0; i < lanes; i++)); do
    (export VANTREL_WINEPREFIX; VANTREL_WINEPREFIX=$(lane_prefix "$i")
     . scripts/wine-env.sh; wineserver -k 2>/dev/null)
  done
  for pid in "${xvfb_pids[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  xvfb_pids=()
}
trap stop_lanes EXIT
for ((i = 0; i < lanes; i++)); do
  prefix=$(lane_prefix "$i")
  bash scripts/driver-libraries.sh install "$prefix" "$VANTREL_STANDINS" || exit 1
  xvfb_start || exit 1
  xvfb_pids+=("$VANTREL_XVFB_PID")
  printf 'export VANTREL_WINEPREFIX=%q DISPLAY=%q VANTREL_E2E_WORK=%q\n' \
         "$prefix" "$DISPLAY" "$(lane_work "$i")" > "$lanes_dir/lane$i.env"
  (
    export VANTREL_WINEPREFIX="$prefix"
    . scripts/wine-env.sh
    wineserver -p
    wine wineboot </dev/null >/dev/null 2>&1
  )
done
# Anything run outside a lane sees lane 0.
. "$lanes_dir/lane0.env"
run_windows_tests_in_lanes
stop_lanes
phase_done "windows tests"

# The README's run command as a newcomer without a display runs it: the tour must get
# through every step, on a skin with fan zones and on one without.
for choice in "--card gtx1080" "--card rx480 --skin dual"; do
  # shellcheck disable=SC2086 # the choice is two or four words
  if (unset DISPLAY; VANTREL_BUILD_DIR="$build" bash scripts/run.sh $choice --time-scale 4 \
        --shots "$build/tour-shots/${choice//[ -]/}"); then
    summary+=("run command $choice: tour passed")
  else
    summary+=("run command $choice: tour FAILED")
    failed=1
  fi
done
phase_done "run command"

printf '%s\n' "${summary[@]}"
echo "time: $(IFS=,; echo "${phases[*]}" | sed 's/,/, /g')"
exit $failed
