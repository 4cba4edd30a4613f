#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR, then runs the installed program: --version, the
# manual page's first example (an unattended installation of the installed demo disks), and
# the manual page through man without warnings.
#   install_test.sh BUILD-DIR SOURCE-DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarn-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root

DESTDIR=$root cmake --install "$build" --prefix /usr >"$scratch/install.log"
for f in usr/bin/tarninst usr/share/man/man1/tarninst.1.gz \
  usr/share/bash-completion/completions/tarninst usr/share/doc/tarninst/README.md \
  usr/share/doc/tarninst/copyright usr/share/doc/tarninst/changelog.gz \
  usr/share/tarninst/demo/program/TAGFILE usr/share/tarninst/demo/printer \
  usr/share/tarninst/demo/utility usr/share/tarninst/demo/sample; do
  [ -e "$root/$f" ] || { echo "not installed: /$f" >&2; exit 1; }
done
for f in commands.txt blank1 harddisk; do
  [ ! -e "$root/usr/share/tarninst/demo/$f" ] || { echo "installed: demo/$f" >&2; exit 1; }
done

bin=$root/usr/bin/tarninst
out=$("$bin" --version 2>&1) || { echo "--version failed: $out" >&2; exit 1; }
[ "$out" = "tarninst $version" ] || { echo "--version printed '$out'" >&2; exit 1; }

# The first example of the manual page, with the installed paths.
work=$scratch/work
mkdir "$work"
awk '/^# EXAMPLES/ { on = 1 } on && /^```$/ { if (inside) exit; inside = 1; next } inside' \
  "$source/packaging/tarninst.1.scd" | sed 's/\\\\/\\/g' |
  sed "s|/usr/share/tarninst|$root/usr/share/tarninst|g" >"$work/example.sh"
grep -q -- '--keys keys.txt' "$work/example.sh" || { echo "no example found" >&2; exit 1; }
status=0
(cd "$work" && PATH=$root/usr/bin:$PATH bash -e example.sh >"$scratch/example.log" 2>&1) ||
  status=$?
if [ $status != 0 ]; then
  cat "$scratch/example.log" "$work/end.txt" 2>/dev/null >&2
  echo "the example ended with status $status" >&2
  exit 1
fi
head -n 1 "$work/end.txt" | grep -qx -- '--- Installation complete. ---' ||
  { cat "$work/end.txt" >&2; exit 1; }
cmp "$root/usr/share/tarninst/demo/program/TARN.EXE" "$work/c/TARN3/TARN.EXE"
ls "$work/c/TARN3/"*.KMX >/dev/null

if command -v man >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/tarninst.1.gz" 2>&1 >"$scratch/man.txt") || true
  [ -z "$warnings" ] || { echo "man: $warnings" >&2; exit 1; }
  for section in SYNOPSIS OPTIONS MEDIA "KEY SCRIPTS" "SCREEN FILES" REPORT "EXIT STATUS" \
    ENVIRONMENT FILES EXAMPLES; do
    grep -qx "$section" "$scratch/man.txt" || { echo "man page lacks $section" >&2; exit 1; }
  done
fi
echo "installed, run and read from $root"
