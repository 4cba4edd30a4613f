#!/usr/bin/env bash
# The whole-program tests run against build-web/tarninst-node, the web build
# under node, in shards side by side. Excluded, with the reason, are the tests
# the web build cannot pass by design; see node_e2e_exclusions.txt.
set -euo pipefail
cd "$(dirname "$0")/../.."
shards=${TARN_WEB_SHARDS:-8}
cmake -S . -B build -DTARN_WEB_BINARY="$PWD/build-web/tarninst-node" >/dev/null
ninja -C build e2e_web_tests tarn_demo >/dev/null
# The tests look for the demo generator beside the program they run.
ln -sf "$PWD/build/tarn_demo" build-web/tarn_demo
filter=-$(sed -e 's/#.*//' -e 's/ .*//' tests/web/node_e2e_exclusions.txt | sed '/^$/d' | paste -sd: -)
logs=$(mktemp -d)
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
failures=$(cat "$logs"/*.log | grep -c '^\[  FAILED  \] [A-Za-z]*\.[A-Za-z]* (' || true)
echo "node e2e: $passed passed, $failures failed"
rm -rf "$logs"
exit $failed
