#!/usr/bin/env bash
# The portable installer's runtime is whole: every library that the wizard,
# the libraries and the plugins name is in the runtime or in the host's base
# set, the platform plugins and a font with Cyrillic are there, and no base-set
# library was packed.
#
#   runtime-closure.sh RUNTIME_FOLDER BASE_SET_FILE
set -uo pipefail
runtime=$1
base_set=$(sed -e 's/#.*//' -e 's/[[:space:]]*$//' "$2" | grep -v '^$')
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ -x "$runtime/bin/qor-wizard" ] || { echo "FAIL: no wizard in $runtime"; exit 1; }
for plugin in platforms/libqxcb.so platforms/libqoffscreen.so imageformats/libqjpeg.so; do
  [ -f "$runtime/plugins/$plugin" ] || fail "the plugin $plugin is missing"
done
for piece in libc/ld-linux-x86-64.so.2 libc/libc.so.6 libc/libstdc++.so.6 bin/qt.conf libc/qt.conf; do
  [ -f "$runtime/$piece" ] || fail "$piece is missing"
done

objects=0
while IFS= read -r -d '' object; do
  head -c 4 "$object" | grep -q $'^\x7fELF' || continue
  objects=$((objects + 1))
  while read -r name; do
    [ -f "$runtime/lib/$name" ] || [ -f "$runtime/libc/$name" ] || grep -qxF "$name" <<<"$base_set" \
      || fail "${object#"$runtime"/} needs $name, which is neither in the runtime nor in the base set"
  done < <(readelf -d -W "$object" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done < <(find "$runtime" -type f -print0)
[ "$objects" -gt 40 ] || fail "only $objects ELF files in the runtime: the walk found nothing to check"

while read -r name; do
  [ ! -e "$runtime/lib/$name" ] || fail "the base-set library $name was packed"
done <<<"$base_set"

font=$(find "$runtime/fonts" -name '*.ttf' | head -n 1)
if [ -z "$font" ]; then
  fail "no font in the runtime"
elif ! command -v fc-query >/dev/null; then
  fail "fc-query (fontconfig) is needed to check the font's languages"
else
  fc-query --format '%{lang}\n' "$font" | tr '|' '\n' | grep -qx ru || fail "$font has no Cyrillic"
fi

echo "$objects ELF files checked"
[ "$failures" -eq 0 ] && echo "all passed"
exit $((failures > 0))
