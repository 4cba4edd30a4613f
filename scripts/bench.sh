#!/usr/bin/env bash
# Builds and runs the benchmarks: installing a tree of large files and one of
# small files against cp, floppy images against the reference tools, and the
# demo installation writing every screen format against text alone.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build tarn_bench fat_bench screens_bench
build/bench/tarn_bench "$@"
build/bench/screens_bench
if command -v mformat >/dev/null && command -v fsck.fat >/dev/null; then
  build/bench/fat_bench
else
  echo "fat_bench skipped: it needs mtools and dosfstools"
fi
