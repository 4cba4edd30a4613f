#!/usr/bin/env bash
# Builds the Debian package with CPack and checks its name, control fields and contents, and
# that lintian reports no error. Skipped (77) without dpkg-deb or lintian.
#   deb_test.sh BUILD-DIR VERSION
set -euo pipefail
build=$1 version=$2
for tool in cpack dpkg-deb dpkg lintian; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarn-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cpack -G DEB -B "$scratch" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
deb=$scratch/tarninst_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$scratch" >&2; echo "no $deb" >&2; exit 1; }

failures=0
fail() { echo "$*" >&2; failures=$((failures + 1)); }

info=$(dpkg-deb -I "$deb")
for field in "Package: tarninst" "Version: $version" "Architecture: $(dpkg --print-architecture)" \
  "Section: otherosfs" "Priority: optional"; do
  grep -qx " $field" <<<"$info" || fail "control lacks '$field'"
done
grep -qE '^ Depends: .*libc6' <<<"$info" || fail "Depends lacks the C library"
grep -qE '^ Depends: .*libncursesw6' <<<"$info" || fail "Depends lacks curses"
# Loaded by soname at run time, out of dpkg-shlibdeps' sight.
for package in libncursesw6 libarchive13 libpng16-16 libfreetype6; do
  grep -qE "^ Depends: .*\b$package\b" <<<"$info" || fail "Depends lacks $package"
done
grep -qE '^ (Depends|Recommends): .*xfonts-terminus-dos' <<<"$info" || fail "no font package"
grep -qE '^ (Depends|Recommends): .*\blibssl3\b' <<<"$info" || fail "no libcrypto package"
grep -qE '^ Maintainer: .+<.+@.+>' <<<"$info" || fail "no maintainer address"
grep -qE '^ Description: .+' <<<"$info" || fail "no synopsis"
[ "$(sed -n '/^ Description:/,/^ [A-Z][a-z-]*:/p' <<<"$info" | wc -l)" -gt 3 ] ||
  fail "no extended description"

contents=$(dpkg-deb -c "$deb" | awk '{print $1, $NF}')
for entry in "-rwxr-xr-x ./usr/bin/tarninst" "-rw-r--r-- ./usr/share/man/man1/tarninst.1.gz" \
  "-rw-r--r-- ./usr/share/bash-completion/completions/tarninst" \
  "-rw-r--r-- ./usr/share/doc/tarninst/copyright" \
  "-rw-r--r-- ./usr/share/doc/tarninst/changelog.gz" \
  "-rw-r--r-- ./usr/share/doc/tarninst/README.md" \
  "-rw-r--r-- ./usr/share/tarninst/demo/program/TAGFILE" \
  "-rw-r--r-- ./usr/share/tarninst/demo/printer/DOT9.KMX"; do
  grep -qxF -- "$entry" <<<"$contents" || fail "package lacks '$entry'"
done
if grep -vE '^[-d]' <<<"$contents" | grep -q .; then fail "links or devices in the package"; fi
if grep -qE ' \./(usr/local|etc|home|tmp|build)' <<<"$contents"; then
  fail "files outside /usr"
fi

lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 || fail "lintian:
$(grep -v 'root privileges' "$scratch/lintian.log")"
exit $((failures > 0))
