#!/usr/bin/env bash
# The manual page documents exactly the options that --help lists.
#   man_options_test.sh TARNINST MAN-SOURCE
set -euo pipefail
binary=$1 page=$2

# --help: the option column of each line that starts with an option ("  --cwd PATH  ...").
from_help=$("$binary" --help | grep -E '^ {2}-' | sed -E 's/^ +//; s/ {2,}.*//' |
  grep -oE -- '(^|[ ,])--?[A-Za-z][a-z-]*' | tr -d ' ,' | sort -u)
# The page: the bold option names on the heading lines of its OPTIONS section.
from_page=$(sed -n '/^# OPTIONS/,/^# [A-Z]/p' "$page" | grep -E '^\*-' |
  grep -oE -- '\*--?[A-Za-z][a-z-]*\*' | tr -d '*' | sort -u)

if [ -z "$from_help" ] || [ -z "$from_page" ]; then
  echo "no options found (help: ${#from_help} bytes, page: ${#from_page} bytes)" >&2
  exit 1
fi
if ! diff <(echo "$from_help") <(echo "$from_page") >/dev/null; then
  echo "--help and the manual page name different options:" >&2
  diff <(echo "$from_help") <(echo "$from_page") | sed -n 's/^< /  only in --help: /p; s/^> /  only in the page: /p' >&2
  exit 1
fi
echo "$(echo "$from_help" | wc -l) options, the same in --help and the page"
