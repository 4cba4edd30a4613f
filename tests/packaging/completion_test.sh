#!/usr/bin/env bash
# Bash completion of the command line: options, values, medium settings and file names.
#   completion_test.sh TARNINST COMPLETION-FILE
binary=$1
# shellcheck source=/dev/null
source "$2"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
touch "$dir/image.img" "$dir/keys.txt"
mkdir "$dir/shots"

failures=0
# Each case: the words as bash splits them (at blanks, '=' and ':'), the last being the one
# completed, then '|' and the expected replies in order.
check() {
  local words=() expected=() seen_bar=0 w
  for w in "$@"; do
    if [ "$w" = "|" ]; then seen_bar=1; elif [ $seen_bar = 0 ]; then words+=("$w"); else expected+=("$w"); fi
  done
  COMP_WORDS=("$binary" "${words[@]}")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _tarninst 2>/dev/null
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
  local want
  want=$(printf '%s\n' "${expected[@]}" | sort)
  if [ "$got" != "$want" ]; then
    echo "completing '${words[*]}': got [$(echo $got)], want [$(echo $want)]" >&2
    failures=$((failures + 1))
  fi
}

check --disp "|" --display
check --scr "|" --screen --screen-format --screen-scale --screen-status --screens
check --mono-colour a "|" amber
check --screen-format txt,ansi "|" txt,ansi txt,ansi-utf8
check --vers "|" --version
check -Z "|" -Z
check --display "" "|" color mono cga
check --charset = a "|" acs ascii
check --charset = "|" utf8 acs ascii
check --status-line o "|" on off
check --floppies "" "|" 1 2
check --screen-format png,h "|" png,html
check --start c "|" C:
check -A disk,fo "|" disk,format=
check -A disk,format = 1. "|" 1.2M 1.44M
check -C hd.img,p "|" hd.img,partition=
check -A disk.img,p "|"
check -C hd.img,l "|"
check -C hd.img,n "|" hd.img,new
check -B disk.img,r "|" disk.img,ro
check -A "$dir/ima" "|" "$dir/image.img"
check -C "$dir/sh" "|" "$dir/shots"
check --keys "$dir/k" "|" "$dir/keys.txt"
check --screens "$dir/" "|" "$dir/shots"
check --memory "" "|"

# Every option --help names is offered after a lone dash.
COMP_WORDS=("$binary" -) COMP_CWORD=1 COMPREPLY=()
_tarninst 2>/dev/null
for opt in -A -C -Z --auto-disks --keys --report --help --version; do
  if ! printf '%s\n' "${COMPREPLY[@]}" | grep -qx -- "$opt"; then
    echo "completing '-': $opt missing" >&2
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
