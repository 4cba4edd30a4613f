#!/usr/bin/env bash
# Builds and runs the benchmarks: tarninst as a whole process on large files,
# small files and floppy images against cp and the mtools commands, and the
# copy engine on floppy images; and the demo installation writing every screen
# format against text alone. Every benchmark runs even when one misses its
# goal; the status is non-zero when any missed or failed.
set -uo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
ninja -C build tarninst tarn_bench fat_bench screens_bench || exit 1
if ! command -v mformat >/dev/null || ! command -v fsck.fat >/dev/null; then
  echo "bench.sh: the benchmarks need mtools and dosfstools" >&2
  exit 1
fi
failed=()
build/bench/tarn_bench "$@" || failed+=(tarn_bench)
build/bench/fat_bench || failed+=(fat_bench)
build/bench/screens_bench || failed+=(screens_bench)
if ((${#failed[@]})); then
  echo "bench.sh: missed or failed: ${failed[*]}" >&2
  exit 1
fi
