#!/usr/bin/env bash
# Checks the formatting, builds the program and runs every test, plainly and under
# AddressSanitizer + UBSan + LeakSanitizer, then runs each fuzz target briefly from its seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${TARN_FUZZ_SECONDS:-5}

if git rev-parse --git-dir >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' |
    while read -r f; do [ -f "$f" ] && echo "$f"; done)
else
  mapfile -t sources < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
clang-format --dry-run -Werror "${sources[@]}"
# Includes are relative to a layer's root; climbing out of it would bypass the layering.
if grep -n '#include "\.\./' "${sources[@]}"; then
  echo "test.sh: includes must not climb out of the source root" >&2
  exit 1
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_TESTS=ON >/dev/null
ninja -C build
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARN_SANITIZE=ON >/dev/null
ninja -C build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The web build: the page and tarninst-node, the whole-program tests under node,
# the page's own tests in headless Chromium from file://.
scripts/web.sh >/dev/null
tests/web/node_e2e.sh
node --test tests/web/

if [ ! -f build-fuzz/CMakeCache.txt ]; then
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTARN_FUZZ=ON >/dev/null
fi
ninja -C build-fuzz
for src in fuzz/*_fuzz.cpp; do
  target=$(basename "$src" .cpp)
  log=build-fuzz/$target.log
  if ! scripts/fuzz.sh "$target" "$fuzz_seconds" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "test.sh: fuzz target $target failed (log: $log)" >&2
    exit 1
  fi
  grep -h 'DONE' "$log" | sed "s/^/$target: /"
done
