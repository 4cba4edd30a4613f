#!/usr/bin/env bash
# Runs one libFuzzer target for SECONDS from its seeds in fuzz/corpus/TARGET; new inputs go
# to a scratch corpus, crashes to build-fuzz/artifacts/. Without arguments, lists the targets.
#   scripts/fuzz.sh TARGET SECONDS [LIBFUZZER-OPTION]...
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TARN_FUZZ_BUILD:-build-fuzz}
targets=$(for f in fuzz/*_fuzz.cpp; do basename "$f" .cpp; done)

if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS [LIBFUZZER-OPTION]..." >&2
  echo "targets:" $targets >&2
  exit 64
fi
target=$1 seconds=$2
shift 2
if ! grep -qx "$target" <<<"$targets"; then
  echo "fuzz.sh: no fuzz target '$target' (targets: $(echo $targets))" >&2
  exit 64
fi
if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "fuzz.sh: SECONDS must be a whole number, not '$seconds'" >&2
  exit 64
fi

# libFuzzer needs clang; the compiler is chosen once, when the build directory is made.
if [ ! -f "$build/CMakeCache.txt" ]; then
  CXX=${CXX:-clang++} cmake -S . -B "$build" -G Ninja -DTARN_FUZZ=ON >/dev/null
fi
ninja -C "$build" "$target" >/dev/null

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarn-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
corpora=("$scratch")
[ -d "fuzz/corpus/$target" ] && corpora+=("fuzz/corpus/$target")
mkdir -p "$build/artifacts"
"$build/fuzz/$target" -max_total_time="$seconds" -timeout=20 \
  -artifact_prefix="$build/artifacts/$target-" "$@" "${corpora[@]}"
