#!/usr/bin/env bash
# The whole-program tests run against build-web/tarninst-node, the web build
# under node, in shards side by side. Excluded, with the reason, are the tests
# the web build cannot pass by design; see node_e2e_exclusions.txt.
set -euo pipefail
cd "$(dirname "$0")/../.."
shards=${TARN_WEB_SHARDS:-8}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# A failed build says why, not only that the script stopped.
if ! { cmake -S . -B build -DTARN_WEB_BINARY="$PWD/build-web/tarninst-node" &&
  ninja -C build e2e_web_tests tarn_demo; } >"$logs/build.log" 2>&1; then
  tail -n 40 "$logs/build.log"
  echo "node e2e: the test program did not build" >&2
  exit 1
fi
# The tests look for the demo generator beside the program they run.
ln -sf "$PWD/build/tarn_demo" build-web/tarn_demo
excluded=$(sed -e 's/#.*//' -e 's/ .*//' tests/web/node_e2e_exclusions.txt | sed '/^$/d')
# An exclusion names a test that is there: a renamed test is not left out unseen.
build/tests/e2e_web_tests --gtest_list_tests |
  awk '/^[A-Za-z]/ { suite = $1 } /^  / { print suite $1 }' >"$logs/tests.txt"
for t in $excluded; do
  if ! grep -qxF "$t" "$logs/tests.txt"; then
    echo "node e2e: the exclusion $t names no test" >&2
    exit 1
  fi
done
filter=-$(echo "$excluded" | paste -sd: -)
pids=()
for ((i = 0; i < shards; i++)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i build/tests/e2e_web_tests --gtest_filter="$filter" \
    >"$logs/$i.log" 2>&1 &
  pids+=($!)
done
failed=0
for ((i = 0; i < shards; i++)); do
  if ! wait "${pids[$i]}"; then failed=1; grep -E '^\[  FAILED  \]|Failure' "$logs/$i.log" | head -40; fi
done
passed=$(cat "$logs"/*.log | grep -c '^\[       OK \]' || true)
failures=$(cat "$logs"/*.log | grep -cE '^\[  FAILED  \] [A-Za-z0-9_]+\.[A-Za-z0-9_]+ \(' || true)
echo "node e2e: $passed passed, $failures failed"
exit $failed
