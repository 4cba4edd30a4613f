#!/usr/bin/env bash
# Checks every quoted #include of the sources against the table of allowed arrows between
# folders, scripts/include_arrows.txt. Usage: check_includes.sh [ROOT] (default: this tree).
# Prints one line per fault and ends with status 1 when there is any.
set -euo pipefail
set -f  # DIR/** is a name here, never a pattern
root=${1:-"$(dirname "$0")/.."}
cd "$root"
table=scripts/include_arrows.txt

declare -A node=()       # a folder of the table ("machine/media", "tests/**") -> 1
declare -A allowed=()    # "FROM TO" -> 1
declare -A exception=()  # "FROM TO" -> the table's line number
declare -A used=()       # "FROM TO" of an exception an include uses -> 1
faults=0

Fault() {
  echo "$1" >&2
  faults=$((faults + 1))
}

# Sets REPLY to the table's folder holding folder dir: dir itself if the table has it, else
# the nearest DIR/** at or above it; empty when none.
NodeOf() {
  local dir=$1
  REPLY=$dir
  [ -n "${node[$dir]:-}" ] && return
  while :; do
    REPLY=$dir/**
    [ -n "${node[$REPLY]:-}" ] && return
    [[ $dir == */* ]] || break
    dir=${dir%/*}
  done
  REPLY=""
}

section=""
lineNo=0
declare -a rows=()
while IFS= read -r line || [ -n "$line" ]; do
  lineNo=$((lineNo + 1))
  line=${line%%#*}
  read -r -a words <<<"$line" || true
  [ ${#words[@]} -eq 0 ] && continue
  case ${words[0]} in
    "[allowed]" | "[exceptions]")
      section=${words[0]}
      continue
      ;;
  esac
  if [ -z "$section" ] || [ ${#words[@]} -lt 2 ] || [ "${words[1]}" != "->" ]; then
    Fault "$table:$lineNo: not a row FROM -> TO..."
    continue
  fi
  from=${words[0]}
  [ "$section" = "[allowed]" ] && [ ! -f "$from" ] && node[$from]=1
  rows+=("$section $lineNo $from ${words[*]:2}")
done <"$table"

for row in "${rows[@]}"; do
  read -r section lineNo from targets <<<"$row"
  for to in $targets; do
    if [ -z "${node[$to]:-}" ] && [ ! -f "$to" ]; then
      Fault "$table:$lineNo: $to is no folder of the table and no file"
    elif [ "$section" = "[allowed]" ]; then
      allowed["$from $to"]=1
    else
      exception["$from $to"]=$lineNo
    fi
  done
done

# Sets REPLY to the file a quoted include leads to: beside the including file, else from the
# source root or the tests' root, as the build's include roots have it; empty when none.
Resolve() {
  local file=$1 name=$2
  for REPLY in "${file%/*}/$name" "$name" "tests/$name"; do
    [ -f "$REPLY" ] && return
  done
  REPLY=""
}

# Whether an arrow from the file (in folder from) to target (in folder to) is allowed,
# by its folder's row or its own; an exception in use is marked.
Allows() {
  local file=$1 from=$2 target=$3 to=$4 source key
  for source in "$from" "$file"; do
    for key in "$source $to" "$source $target"; do
      [ -n "${allowed[$key]:-}" ] && return 0
      if [ -n "${exception[$key]:-}" ]; then
        used[$key]=1
        return 0
      fi
    done
  done
  return 1
}

mapfile -t sources < <(find . \( -path './build*' -o -path ./.git -o -path ./out \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
declare -A folderOf=()
for file in "${sources[@]}"; do
  dir=.
  [[ $file == */* ]] && dir=${file%/*}
  NodeOf "$dir"
  if [ -z "$REPLY" ]; then
    Fault "$file: its folder $dir has no row in $table"
    continue
  fi
  folderOf[$file]=$REPLY
done

while IFS= read -r hit; do
  file=${hit%%:*}
  name=${hit#*\"}
  name=${name%\"}
  from=${folderOf[$file]:-}
  [ -z "$from" ] && continue
  if [[ $name == /* || /$name/ == */../* ]]; then
    Fault "$file: #include \"$name\" climbs out of the include roots"
    continue
  fi
  Resolve "$file" "$name"
  target=$REPLY
  if [ -z "$target" ]; then
    Fault "$file: #include \"$name\" names no file of the tree"
    continue
  fi
  to=${folderOf[$target]:-}
  [ -z "$to" ] || [ "$to" = "$from" ] && continue
  Allows "$file" "$from" "$target" "$to" && continue
  Fault "$file: #include \"$name\": $from -> $to is no arrow of $table"
done < <(grep -Ho '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"' "${sources[@]}")

for key in "${!exception[@]}"; do
  [ -n "${used[$key]:-}" ] && continue
  Fault "$table:${exception[$key]}: no include uses the exception ${key/ / -> } any more: take it out"
done

[ "$faults" -eq 0 ] || {
  echo "check_includes.sh: $faults fault(s)" >&2
  exit 1
}
