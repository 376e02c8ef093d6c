#!/usr/bin/env bash
# The suite as `cmake --install` lays it out, used with the build out of
# reach: the tree is installed into a scratch prefix and moved, and the
# installed qorpack makes installers in a mount namespace where empty folders
# cover the build and the sources. The installers then run unattended into a
# prefix of their own. So does make run's sample, made from the installed
# tools, and the qorpack that it installs.
#
#   install-suite.sh BUILD SOURCE
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$source_dir/tests/portable/common.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs a command where the build and the sources cannot be reached.
out_of_reach() {
  unshare --map-root-user --mount sh -c \
    'mount -t tmpfs none "$1" && mount -t tmpfs none "$2" && shift 2 && exec "$@"' hide "$build" "$source_dir" "$@"
}

cmake --install "$build" --prefix "$scratch/installed" >"$scratch/install.log" || {
  cat "$scratch/install.log"; echo "FAIL: cmake --install"; exit 1; }
# Moved after installing: no path of the install survives in the tree either.
mv "$scratch/installed" "$scratch/tree"
tree=$scratch/tree
portable=0
[ -f "$build/tools/launcher/qor-launcher-stub" ] && portable=1

echo "== the layout"
for program in qorpack qor-reg qor-expand kompa skindemo p32tool matrixcipher picstrip; do
  check "bin/$program is installed" test -x "$tree/bin/$program"
  check "bin/$program answers --help" "$tree/bin/$program" --help >/dev/null
done
check "the installed qorpack tells its version" grep -q "^qorpack (QOR) " <<<"$("$tree/bin/qorpack" --version)"
helpers=(sfx-stub expand.exe)
[ "$portable" = 1 ] && helpers+=(qor-launcher-stub expand-static.exe qor-runtime.tar.zst)
for helper in "${helpers[@]}"; do check "lib/qor/$helper is installed" test -s "$tree/lib/qor/$helper"; done
check "the skin is installed" test -f "$tree/share/qor/skin/about.bmp"
check "the samples are installed" test -f "$tree/share/qor/samples/qortools/qortools.manifest"
check "the README is installed" test -f "$tree/share/doc/qor/README.md"
check "bin holds the programs only (no tests, no benchmarks): $(ls "$tree/bin" | tr '\n' ' ')" \
  test "$(ls "$tree/bin" | wc -l)" -eq 8
for entry in kompa skindemo p32tool matrixcipher picstrip; do
  check "the menu entry of $entry is valid" desktop-file-validate "$tree/share/applications/qor-$entry.desktop"
  check "the icon of $entry is installed" test -f "$tree/share/icons/hicolor/scalable/apps/qor-$entry.svg"
done

echo "== no compiled-in path of the build, the sources or a helper"
for file in "$tree"/bin/* "$tree"/lib/qor/*; do
  paths=$(strings "$file" | grep -e "$build" -e "$source_dir" -e '^/.*\(sfx-stub\|expand\.exe\|expand-static\.exe\|qor-launcher-stub\|qor-runtime\)')
  check "no such path in ${file#"$tree"/} (found: $paths)" test -z "$paths"
done

echo "== the build is out of reach where the installed tools run"
check "the build cannot be seen there" out_of_reach test ! -e "$build/CMakeCache.txt"

# A skin it cannot read stops it at an error box: the timeout ends that.
out=$(cd "$scratch" && out_of_reach timeout 60 env QT_QPA_PLATFORM=offscreen "$tree/bin/skindemo" --screenshot "$scratch/shots" 2>&1)
check "the installed skindemo draws with its installed skin ($out)" test -s "$scratch/shots/Form1.png"

mkdir -p "$scratch/src/bin"
echo "the tool" >"$scratch/src/bin/tool.txt"
installs() {
  local kind=$1
  export QOR_PREFIX=$scratch/prefix-$kind XDG_DATA_HOME=$scratch/data-$kind
  mkdir -p "$QOR_PREFIX"
  out=$(out_of_reach "$tree/bin/qorpack" installer --runtime "$kind" -o "$scratch/setup-$kind" --name Demo \
        --from "$scratch/src" 2>&1)
  check "the installed qorpack makes a $kind installer ($out)" test -x "$scratch/setup-$kind"
  out=$(out_of_reach env QT_QPA_PLATFORM=offscreen "$scratch/setup-$kind" --silent --accept-license 2>&1)
  check "the $kind installer installs unattended ($out)" \
    cmp -s "$scratch/src/bin/tool.txt" "$QOR_PREFIX/drive_c/Program Files/Demo/bin/tool.txt"
}
installs system
check "the system installer carries no runtime" test -z "$("$tree/bin/qorpack" list "$scratch/setup-system" | grep qor-runtime)"
if [ "$portable" = 1 ]; then
  installs portable
  check "the portable installer carries the runtime" grep -q " qor-runtime.tar.zst$" <<<"$("$tree/bin/qorpack" list "$scratch/setup-portable")"
fi
echo "== make run's sample: its tools work from where it installs them"
export QOR_PREFIX=$scratch/prefix-sample XDG_DATA_HOME=$scratch/data-sample
mkdir -p "$QOR_PREFIX"
setup=$(QOR_SAMPLE_RUNTIME=system "$source_dir/tools/make-sample.sh" "$build" "$scratch/sample" 2>"$scratch/sample.log" | tail -n 1)
check "make-sample.sh makes the sample ($(cat "$scratch/sample.log"))" test -x "$setup"
out=$(QT_QPA_PLATFORM=offscreen "$setup" --silent --accept-license --type normal 2>&1)
tools="$QOR_PREFIX/drive_c/Program Files/QOR Tools"
check "the sample installs unattended ($out)" test -x "$tools/bin/qorpack"
rm -rf "$scratch/sample"
out=$(out_of_reach "$tools/bin/qorpack" installer --runtime system -o "$scratch/setup-again" --name Again \
      --from "$scratch/src" 2>&1)
check "the qorpack the sample installed makes an installer ($out)" test -x "$scratch/setup-again"
out=$(out_of_reach env QT_QPA_PLATFORM=offscreen "$scratch/setup-again" --silent --accept-license 2>&1)
check "which installs ($out)" test -f "$QOR_PREFIX/drive_c/Program Files/Again/bin/tool.txt"
finish
