# Sourced by the commands of the Windows tests (wine-run.sh, lane-run.sh). scripts/
# test.sh runs those tests in lanes: each lane is its own Wine prefix with its own
# wineserver, X display and end-to-end work folder, and CTest gives a test one lane
# for the whole of its run (resource type "wine", one slot per lane), so two tests
# running side by side never share any of them. The lane's settings are in
# <lanes folder>/<lane id>.env, written by scripts/test.sh.
# Without a lane (a plain `ctest -R name`) nothing changes: the configured prefix and
# the caller's DISPLAY are used.
vantrel_enter_lane() {  # lanes folder
  local group=${CTEST_RESOURCE_GROUP_0_WINE:-} id
  [ -n "$group" ] || return 0
  # CTest's form: "id:<lane id>,slots:1".
  id=${group#id:}
  id=${id%%,*}
  if [ ! -f "$1/$id.env" ]; then
    echo "wine lane '$id': $1/$id.env is missing (scripts/test.sh writes it)" >&2
    return 1
  fi
  . "$1/$id.env"
}
