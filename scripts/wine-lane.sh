# Sourced by the commands of the Windows tests (wine-run.sh, lane-run.sh). scripts/
# test.sh runs those tests in lanes: each lane is its own Wine prefix with its own
# wineserver, X display and end-to-end work folder, and one worker per lane runs one
# test at a time with VANTREL_LANE naming its lane, so two tests running side by side
# never share any of them. The lane's settings are in <lanes folder>/<lane id>.env,
# written by scripts/test.sh.
# Without a lane (a plain `ctest -R name`) nothing changes: the configured prefix and
# the caller's DISPLAY are used.
vantrel_enter_lane() {  # lanes folder
  local id=${VANTREL_LANE:-}
  [ -n "$id" ] || return 0
  if [ ! -f "$1/$id.env" ]; then
    echo "wine lane '$id': $1/$id.env is missing (scripts/test.sh writes it)" >&2
    return 1
  fi
  . "$1/$id.env"
}
