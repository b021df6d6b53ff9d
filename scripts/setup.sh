#!/usr/bin/env bash
# Installs every prerequisite on a Debian 12 machine. Safe to run again: it only
# installs what is missing.
set -euo pipefail

packages=(
  g++-mingw-w64-i686-posix mingw-w64-i686-dev
  wine wine64 wine32:i386
  libgl1-mesa-dri:i386 libglx-mesa0:i386 libgl1:i386 libglx0:i386
  xvfb xauth xdotool x11-utils imagemagick
  cmake ninja-build googletest g++ python3
  clang libclang-rt-14-dev
  librsvg2-bin python3-fontforge fonts-inter fonts-dejavu-core
  # Arial's metrics for the window's "Arial" texts under Wine, which has no Arial.
  fonts-liberation2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
echo "setup: installing ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
