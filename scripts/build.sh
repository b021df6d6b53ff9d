# Sourced: configures and builds the native tree (portable code and its tests, with
# sanitizers) and the 32-bit Windows tree (the program, stand-ins, Windows tests).
root="${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
build="${build:-${VANTREL_BUILD_DIR:-$root/build}}"
vantrel_build() {
  local what=${1:-all}
  if [ "$what" = all ] || [ "$what" = native ]; then
    cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null &&
    cmake --build "$build/native" || return 1
  fi
  if [ "$what" = all ] || [ "$what" = win32 ]; then
    cmake -S "$root" -B "$build/win32" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" >/dev/null &&
    cmake --build "$build/win32" || return 1
  fi
}
vantrel_build "${VANTREL_BUILD_WHAT:-all}"
