#!/usr/bin/env bash
# Builds and runs the benchmarks: tarninst as a whole process on large files,
# small files and floppy images against cp, a one-thread copy floor and the
# mtools commands (wall time, processor time, one processor, peak memory), on
# a large directory of a hard-disk image and on hashing a large image for the
# report; the copy engine on floppy images; and the demo installation writing
# every screen format against text alone. Every row runs even when another
# misses its goal; the status is non-zero when any missed or failed.
set -uo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
ninja -C build tarninst tarn_bench fat_bench screens_bench || exit 1
for tool in mformat fsck.fat taskset openssl; do
  if ! command -v "$tool" >/dev/null; then
    echo "bench.sh: the benchmarks need mtools, dosfstools, util-linux and openssl ($tool)" >&2
    exit 1
  fi
done
failed=()
build/bench/tarn_bench "$@" || failed+=(tarn_bench)
build/bench/fat_bench || failed+=(fat_bench)
build/bench/screens_bench || failed+=(screens_bench)
if ((${#failed[@]})); then
  echo "bench.sh: missed or failed: ${failed[*]}" >&2
  exit 1
fi
