#!/usr/bin/env bash
# Fuzzes the configuration-file reader with libFuzzer (clang, ASan, UBSan).
# Usage: scripts/fuzz-ini.sh [seconds]
#   default 60 s; the build and the grown corpus go to ${VANTREL_BUILD_DIR:-build}/fuzz.
# Exits non-zero on a finding (the crashing input is left in that folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="${VANTREL_BUILD_DIR:-$root/build}/fuzz"
seconds=${1:-60}
mkdir -p "$out/corpus"

sources=()
for name in TextHelpers TextDecoding ProfileDocument FileBytes IniFile SupportConfig; do
  sources+=("$root/adapters/$name.cpp")
done
clang++ -std=c++17 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=all -I"$root" \
  "${sources[@]}" "$root/tests/fuzz/ini_fuzz.cpp" -o "$out/ini_fuzz"

cp -n "$root"/tests/fuzz/seeds/* "$out/corpus/" 2>/dev/null || true
cd "$out"
./ini_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 corpus
