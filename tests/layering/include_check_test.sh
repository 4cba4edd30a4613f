#!/usr/bin/env bash
# The include check on copies of the tree: the tree as it is passes; each case changes one
# copy and expects the check's verdict and, for a fault, the words that must name it.
# Usage: include_check_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
table=scripts/include_arrows.txt

# Case NAME EDIT EXPECTED_STATUS [WORDS...]: EDIT runs in a fresh copy.
Case() {
  local name=$1 edit=$2 want=$3
  shift 3
  local copy=$work/$name
  mkdir -p "$copy"
  tar -C "$source_dir" --exclude='./build*' --exclude=./.git --exclude=./out -cf - . |
    tar -C "$copy" -xf -
  (cd "$copy" && eval "$edit")
  local status=0
  local out
  out=$(bash "$copy/scripts/check_includes.sh" "$copy" 2>&1) || status=$?
  if [ "$status" -ne "$want" ]; then
    echo "FAIL $name: status $status, expected $want"$'\n'"$out"
    failures=$((failures + 1))
  fi
  local word
  for word in "$@"; do
    if ! grep -qF -- "$word" <<<"$out"; then
      echo "FAIL $name: the output does not name $word"$'\n'"$out"
      failures=$((failures + 1))
    fi
  done
  rm -rf "$copy"
}

Case tree-as-it-is ':' 0
Case machine-includes-installer \
  'echo "#include \"install/state.h\"" >> machine/bios/video.cpp' 1 \
  'machine/bios/video.cpp' '"install/state.h"' 'machine/bios -> install'
Case dos-includes-tui \
  'echo "#include \"tui/video.h\"" >> dos/heap.cpp' 1 \
  'dos/heap.cpp' '"tui/video.h"' 'dos -> tui'
Case tool-reaches-into-tests \
  'echo "#include \"support/program_rig.h\"" >> fuzz/script_fuzz.cpp' 1 \
  'fuzz -> tests/**'
Case folder-without-row \
  'mkdir -p machine/net && echo "#include \"machine/text.h\"" > machine/net/socket.cpp' 1 \
  'machine/net has no row'
Case include-climbs-out \
  'echo "#include \"../machine/machine.h\"" >> tui/video.cpp' 1 \
  'tui/video.cpp' 'climbs out'
Case include-names-nothing \
  'echo "#include \"tui/vidoe.h\"" >> tui/keys.cpp' 1 \
  '"tui/vidoe.h" names no file'
Case exception-in-use \
  "echo '#include \"machine/media/medium.h\"' >> tui/video.cpp &&
   printf '[exceptions]\ntui -> machine/media\n' >> $table" 0
Case exception-unused \
  "printf '[exceptions]\ntui -> machine/media\n' >> $table" 1 \
  'tui -> machine/media any more'

[ "$failures" -eq 0 ] || exit 1
echo "the include check passed every case"
