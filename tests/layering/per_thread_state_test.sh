#!/usr/bin/env bash
# The installer's libraries hold no data that every thread shares and may write: each
# mutable global of the program is per thread, so machines on two threads run it at once.
# Usage: per_thread_state_test.sh LIBRARY...
set -euo pipefail
# objdump -t: the address, seven flag columns ("O" an object), the section, a tab, the size
# and the name. Writable sections are .data and .bss and theirs, but for the relocated
# read-only data; the personality routine's reference is the compiler's.
shared=$(objdump -tC "$@" | awk -F'\t' '
  substr($0, 24, 1) == "O" {
    n = split($1, head, " "); section = head[n]
    if (section ~ /^\.(data|bss)/ && section !~ /^\.data\.rel\.ro/ && $2 !~ /DW\.ref\./)
      print section "\t" $2
  }')
if [ -n "$shared" ]; then
  echo "data every thread shares (make it thread_local):" >&2
  echo "$shared" >&2
  exit 1
fi
