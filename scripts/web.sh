#!/usr/bin/env bash
# Builds the web build into build-web/: site/ (the page, the module and the
# demo disks as images; open site/index.html, or serve the folder) and
# tarninst-node (the same module under node, with the native command line).
# The fonts the module embeds and the demo disks come from the native build in
# build/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
# emscripten's linker runs its JavaScript tools from the distribution's node modules.
export NODE_PATH=/usr/share/nodejs

if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
ninja -C build tarn_font_table tarn_demo

mkdir -p build-web
fonts=$root/build-web/web_fonts.cpp
build/tarn_font_table "$fonts.new"
# Left alone when unchanged, so that the module is not relinked for nothing.
if cmp -s "$fonts.new" "$fonts"; then rm "$fonts.new"; else mv "$fonts.new" "$fonts"; fi

if [ ! -f build-web/cmake/CMakeCache.txt ]; then
  emcmake cmake -S . -B build-web/cmake -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DTARN_WEB_FONTS="$fonts" >/dev/null
fi
ninja -C build-web/cmake -j "$jobs"

site=build-web/site
rm -rf "$site.new"
mkdir -p "$site.new/demo"
cp web/index.html web/page.css web/page.js web/tarninst.js "$site.new/"
cp build-web/cmake/tarninst-module.js build-web/cmake/tarninst-module.wasm "$site.new/"
# A page opened from file:// may load scripts but fetch no file: the module
# comes once more as a script, for that case.
base64_script() { printf 'self.%s = "' "$1"; base64 -w0 "$2"; printf '";\n'; }
base64_script TarnWasm "$site.new/tarninst-module.wasm" > "$site.new/tarninst-module.wasm.js"

# The demo disks as images with their labels, gzip-compressed: the page
# unpacks them as it does any gzip medium. The Program Disk fills a 1.44M
# disk; the others fit on 360K ones, and the page unpacks their every byte
# before it starts, free space too.
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
build/tarn_demo "$demo" >/dev/null
for disk in program printer utility sample; do
  image=$site.new/demo/$disk.img
  label=$(echo "$disk" | tr '[:lower:]' '[:upper:]')
  kilobytes=360
  [ "$disk" = program ] && kilobytes=1440
  mformat -i "$image" -C -f "$kilobytes" -v "$label" ::
  mcopy -s -m -i "$image" "$demo/$disk"/* ::
  gzip -9n "$image"
done
{
  echo "self.TarnDemoDisks = {"
  for disk in program printer utility sample; do
    printf '  %s: "' "$disk"; base64 -w0 "$site.new/demo/$disk.img.gz"; printf '",\n'
  done
  echo "};"
} > "$site.new/demo/disks.js"
rm -rf "$site"
mv "$site.new" "$site"

mkdir -p build-web/node
cp build-web/cmake/tarninst-node.js build-web/cmake/tarninst-node.wasm build-web/node/
cat > build-web/tarninst-node <<'SH'
#!/bin/sh
# The web build of tarninst under node, on the host's files.
here=$(dirname "$(readlink -f "$0")")
exec node --no-experimental-fetch "$here/node/tarninst-node.js" "$@"
SH
chmod +x build-web/tarninst-node
echo "web.sh: the page is $root/$site/index.html; build-web/tarninst-node runs the same module under node"
