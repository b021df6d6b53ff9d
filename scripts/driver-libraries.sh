#!/usr/bin/env bash
# Puts the simulated card's driver libraries where a graphics driver installs them: the
# system folder of the private 32-bit Wine prefix (drive_c/windows/system32). The
# program loads driver libraries from there and from nowhere else.
#   driver-libraries.sh install <prefix> <stand-ins folder>
#       copies each library that is missing or differs (nothing to do: a few
#       milliseconds); does nothing while the prefix has no system folder yet
#   driver-libraries.sh remove <prefix>
#       takes them out again: a machine without the graphics driver
#   driver-libraries.sh without <prefix> <stand-ins folder> <command> [args...]
#       runs the command with the libraries removed and installs them again
#       afterwards, whatever the command's outcome; exits with the command's status
# The stand-in tools (device tool, state tool) are not installed: they stay in the
# stand-ins folder, and never beside the program either.
set -euo pipefail

libraries=(atiadlxx.dll atiadlxy.dll nvapi.dll)

usage() {
  echo "usage: driver-libraries.sh install <prefix> <stand-ins folder>" >&2
  echo "       driver-libraries.sh remove <prefix>" >&2
  echo "       driver-libraries.sh without <prefix> <stand-ins folder> <command> [args...]" >&2
  exit 2
}

install_libraries() {  # prefix, stand-ins folder
  local system="$1/drive_c/windows/system32" standins=$2 name
  [ -d "$system" ] || return 0
  for name in "${libraries[@]}"; do
    if [ ! -f "$standins/$name" ]; then
      echo "driver-libraries: $standins/$name is not built" >&2
      return 1
    fi
    if ! cmp -s "$standins/$name" "$system/$name"; then
      # Replaced whole: a process that has the old copy mapped keeps it.
      cp "$standins/$name" "$system/.$name.new"
      mv -f "$system/.$name.new" "$system/$name"
    fi
  done
}

remove_libraries() {  # prefix
  local name
  for name in "${libraries[@]}"; do
    rm -f "$1/drive_c/windows/system32/$name"
  done
}

[ $# -ge 2 ] || usage
action=$1 prefix=$2
case "$action" in
  install)
    [ $# -eq 3 ] || usage
    install_libraries "$prefix" "$3"
    ;;
  remove)
    [ $# -eq 2 ] || usage
    remove_libraries "$prefix"
    ;;
  without)
    [ $# -ge 4 ] || usage
    standins=$3
    shift 3
    remove_libraries "$prefix"
    trap 'install_libraries "$prefix" "$standins"' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    status=0
    "$@" || status=$?
    exit "$status"
    ;;
  *) usage ;;
esac
