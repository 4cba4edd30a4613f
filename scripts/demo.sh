#!/usr/bin/env bash
# Builds tarninst and the demo installation disks, then runs the installation
# interactively from the Program Disk onto a fresh fixed-disk directory, which
# stays afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_TESTS=OFF >/dev/null
ninja -C build tarninst demo

disks=build/demo
target=$(mktemp -d "${TMPDIR:-/tmp}/tarn-c.XXXXXX")
echo "Installing onto drive C: = $target"
status=0
build/tarninst \
  -A "$disks/program,label=PROGRAM" -A "$disks/printer,label=PRINTER" \
  -A "$disks/utility,label=UTILITY" -A "$disks/sample,label=SAMPLE" \
  -C "$target" "$@" || status=$?
echo "Drive C: was $target (the installation is in its TARN3 folder); it stays until you remove it."
exit "$status"
