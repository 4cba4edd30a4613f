#!/usr/bin/env bash
# Checks the formatting and the include table, builds the program and runs every test,
# plainly and under AddressSanitizer + UBSan + LeakSanitizer, the threaded ones under
# ThreadSanitizer, builds the web build and runs its tests, then runs each fuzz target
# briefly from its seeds.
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
# Every include between folders is an arrow of scripts/include_arrows.txt, and none climbs
# out of a layer's include root.
scripts/check_includes.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_TESTS=ON >/dev/null
ninja -C build
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARN_SANITIZE=ON >/dev/null
ninja -C build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The writer thread and two machines at once in one process, under ThreadSanitizer: the
# machine's own tests, and whole runs of 5,000 small files, of the demo on two threads and
# of the demo with each host change failing in turn.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_TSAN=ON >/dev/null
ninja -C build-tsan machine_tests e2e_tests tarninst tarn_demo
export TSAN_OPTIONS=halt_on_error=1
build-tsan/tests/machine_tests --gtest_brief=1
build-tsan/tests/e2e_tests --gtest_brief=1 \
  --gtest_filter='SmallFiles.*:TwoMachines.*:WriteFaults.*'
unset TSAN_OPTIONS

# The web build: the page and tarninst-node, the whole-program tests under node,
# the page's own tests in headless Chromium from file://. Each part says how it
# ended, and a failure stops the script with its log.
mkdir -p build-web
if ! scripts/web.sh >build-web/web.log 2>&1; then
  tail -n 60 build-web/web.log
  echo "test.sh: the web build failed (log: build-web/web.log)" >&2
  exit 1
fi
tests/web/node_e2e.sh
timeout 600 node --test --test-reporter=tap tests/web/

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
