#!/usr/bin/env bash
# The Debian package of the suite: made by cpack from the build into scratch
# space, its name and declared dependencies read back, and lintian without
# errors. With --root it is also installed with apt into a fresh minimal
# Debian 12 root (mmdebstrap, the package registry, a few minutes), where
# qorpack must run from the path and make an installer.
#
#   deb.sh BUILD [--root]
set -uo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/../portable/common.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qor-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log"; echo "FAIL: cpack -G DEB"; exit 1; }
deb=$(ls "$scratch"/qor-suite_*.deb)

echo "== the package"
field() { dpkg-deb --field "$deb" "$1"; }
check "it is named qor-suite ($(field Package))" test "$(field Package)" = qor-suite
for dependency in libqt6widgets6 libarchive13 libsqlite3-0 libc6; do
  check "it depends on $dependency ($(field Depends))" grep -q "\b$dependency\b" <<<"$(field Depends)"
done
contents=$(dpkg-deb --contents "$deb")
for file in usr/bin/qorpack usr/lib/qor/sfx-stub usr/share/qor/skin/about.bmp usr/share/doc/qor-suite/copyright; do
  check "it holds /$file" grep -q " \./$file\$" <<<"$contents"
done
out=$(lintian --fail-on error "$deb" 2>&1); status=$?
check "lintian finds no error ($out)" test "$status" -eq 0

if [ "${2:-}" = --root ]; then
  echo "== apt install in a minimal Debian 12 root"
  root=$scratch/root
  if ! mmdebstrap --variant=apt --quiet \
      --customize-hook="copy-in $deb /tmp" \
      --customize-hook="chroot \"\$1\" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/$(basename "$deb")" \
      bookworm "$root" >"$scratch/root.log" 2>&1; then
    tail -n 20 "$scratch/root.log"
    fail "apt install ./$(basename "$deb") in a fresh Debian 12 root"
  else
    # A command in the root, with its own /proc as a booted system has it.
    in_root() {
      unshare --mount --fork sh -c 'mount -t proc proc "$1/proc" && exec chroot "$@"' sh "$root" \
        env -i PATH=/usr/bin:/bin "$@"
    }
    check "qorpack --version runs from the path" in_root qorpack --version
    mkdir -p "$root/tmp/src/bin" && echo tool >"$root/tmp/src/bin/tool.txt"
    check "the packaged qorpack makes an installer there" \
      in_root qorpack installer --runtime system -o /tmp/setup --name Demo --from /tmp/src
  fi
fi
finish
