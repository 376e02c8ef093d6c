#!/usr/bin/env bash
# Portable installers on real systems that have no Qt: minimal Debian roots
# made with mmdebstrap from this machine's own apt sources (with the suite
# changed for the older release), in scratch space, each built once and
# removed at the end. In each the wizard runs offscreen, in a real X window of
# this machine's Xvfb (its socket made visible inside) driven by keys, and
# unattended; in a root of the minimal base alone (no X, GL or fonts) the
# launcher installs, modifies, lists, checks and removes unattended itself.
#
#   roots.sh QORPACK
#
# Needs root (chroot and mounts), mmdebstrap and the package registry; a root
# that cannot be built fails the test with the reason.
set -uo pipefail
qorpack=$1
source "$(dirname "$0")/common.sh"
host_sources=/etc/apt/sources.list.d/debian.sources
# The host's base set: the desktop libraries a portable installer leaves to
# the system (tools/runtime/base-set.txt), by their Debian package names.
desktop=libgl1,libegl1,libopengl0,libx11-6,libx11-xcb1,libxcb1,libwayland-client0,libfontconfig1,libfreetype6,libharfbuzz0b

scratch=$(mktemp -d "${TMPDIR:-/tmp}/qor-roots.XXXXXX")
trap 'stop_xvfb; rm -rf "$scratch"' EXIT

[ "$(id -u)" -eq 0 ] || { echo "FAIL: the roots need root (chroot, mounts)"; exit 1; }
command -v mmdebstrap >/dev/null || { echo "FAIL: mmdebstrap is not installed (tools/install-deps.sh)"; exit 1; }
[ -f "$host_sources" ] || { echo "FAIL: no $host_sources to build the roots from"; exit 1; }

# build_root NAME SUITE [PACKAGES]: the root in $scratch/NAME, or a failure.
build_root() {
  local name=$1 suite=$2 packages=${3:-} sources=$scratch/$1.sources
  sed -e "s/\bbookworm\b/$suite/g" "$host_sources" >"$sources"
  local include=()
  [ -z "$packages" ] || include=(--include="$packages")
  echo "== building the $name root ($suite minbase${packages:+ + $packages})"
  if ! mmdebstrap --variant=minbase "${include[@]}" --quiet "$suite" "$scratch/$name" "$sources" \
      >"$scratch/$name.log" 2>&1; then
    echo "FAIL: cannot build the $name root (no package registry?):"
    tail -n 5 "$scratch/$name.log"
    return 1
  fi
}

# in_root NAME COMMAND...: runs COMMAND in the root with /proc and the X
# sockets mounted, a clean environment plus the variables in $root_env.
in_root() {
  local root=$scratch/$1; shift
  mkdir -p "$root/tmp/.X11-unix" "$root/prefix"
  unshare --mount --fork sh -c '
    root=$1; shift
    mount -t proc proc "$root/proc" && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" || exit 125
    exec chroot "$root" "$@"' sh "$root" \
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root QOR_PREFIX=/prefix ${root_env:-} "$@"
}

root_temp_is_empty() { [ -z "$(ls -A "$scratch/$1/prefix/drive_c/TEMP" 2>/dev/null)" ]; }
root_installed() { [ -f "$scratch/$1/prefix/drive_c/Program Files/Demo/bin/tool.txt" ]; }
reset_prefix() { rm -rf "$scratch/$1/prefix"; }

copy_setup() { cp "$scratch/setup" "$scratch/$1/setup"; }
no_qt_in() {
  check "$1: no Qt package in the root" test -z "$(chroot "$scratch/$1" dpkg-query -W -f '${Package}\n' \
    | grep -Ei '^(libqt|qt[0-9]|qml)')"
}

# The runs that need no window, without a display: every root passes them.
check_unattended() {
  local name=$1
  echo "== $name: unattended"
  reset_prefix "$name"
  out=$(in_root "$name" /setup --silent --lang en 2>&1); status=$?
  check "$name: --silent exits 0 (got $status: $out)" test "$status" -eq 0
  check "$name: --silent installs" root_installed "$name"
  check "$name: --silent speaks English with --lang en (got: $out)" \
    grep -q "The installation has completed successfully!" <<<"$out"
  out=$(in_root "$name" /setup --silent --modify Demo 2>&1); status=$?
  check "$name: --modify exits 0 (got $status: $out)" test "$status" -eq 0
  out=$(in_root "$name" /setup --list 2>&1); status=$?
  check "$name: --list exits 0 and names the runtime (got $status: $out)" \
    grep -q " qor-runtime.tar.zst$" <<<"$out"
  out=$(in_root "$name" /setup --check 2>&1); status=$?
  check "$name: --check exits 0 and verifies (got $status: $out)" grep -q "checksum XXH3-128 ok" <<<"$out"
  out=$(in_root "$name" /setup --silent --remove 2>&1); status=$?
  check "$name: --remove exits 0 (got $status: $out)" test "$status" -eq 0
  check "$name: --remove removes" test ! -e "$scratch/$name/prefix/drive_c/Program Files/Demo"
  check "$name: unattended runs leave nothing" root_temp_is_empty "$name"
}

# The minimal base alone: no X, GL, fonts or Qt; the wizard says why it
# cannot start.
check_minbase_root() {
  local name=$1
  copy_setup "$name"
  no_qt_in "$name"
  check "$name: no X, GL or font library in the root" test -z "$(chroot "$scratch/$name" dpkg-query -W \
    -f '${Package}\n' | grep -E '^(libx11|libxcb|libgl|libegl|libfontconfig|libfreetype)')"
  check_unattended "$name"
  out=$(in_root "$name" /setup 2>&1); status=$?
  check "$name: the wizard without a display exits 1 (got $status)" test "$status" -eq 1
  check "$name: the wizard without a display says so (got: $out)" \
    test "$out" = "no display: run with --silent for an unattended installation"
  check "$name: the refused wizard leaves nothing" root_temp_is_empty "$name"
}

# The cases every desktop root must pass.
check_desktop_root() {
  local name=$1
  copy_setup "$name"
  no_qt_in "$name"
  check_unattended "$name"

  echo "== $name: the wizard offscreen"
  reset_prefix "$name"
  root_env="QT_QPA_PLATFORM=offscreen" in_root "$name" /setup >"$scratch/$name-offscreen.log" 2>&1 &
  local runner=$! wizard=
  for _ in $(seq 100); do
    wizard=$(pgrep -f "^$scratch/$name/.*qor-wizard|qor-wizard .*/package$" | head -n 1)
    [ -n "$wizard" ] && break
    sleep 0.2
  done
  sleep 3
  check "$name: the wizard opens offscreen ($(cat "$scratch/$name-offscreen.log"))" kill -0 "$runner"
  pkill -TERM -f "^/setup$" 2>/dev/null
  wait "$runner"; status=$?
  check "$name: the offscreen wizard ends on SIGTERM (got $status)" test "$status" -eq 143
  check "$name: the offscreen run leaves nothing" root_temp_is_empty "$name"

  echo "== $name: the wizard in an X window, by keys"
  reset_prefix "$name"
  root_env="DISPLAY=$DISPLAY" in_root "$name" /setup >"$scratch/$name-window.log" 2>&1 &
  runner=$!
  walk_by_keys "Demo Setup" "$runner" || { fail "$name: the wizard did not finish by keys"; pkill -TERM -f "^/setup$"; }
  wait "$runner"; status=$?
  check "$name: the wizard by keys exits 0 (got $status: $(cat "$scratch/$name-window.log"))" test "$status" -eq 0
  check "$name: the wizard by keys installs" root_installed "$name"
  check "$name: the window run leaves nothing" root_temp_is_empty "$name"
}

mkdir -p "$scratch/src/bin"
echo "the tool" >"$scratch/src/bin/tool.txt"
"$qorpack" installer -o "$scratch/setup" --name Demo --from "$scratch/src" >/dev/null \
  || { echo "FAIL: qorpack installer"; exit 1; }
start_xvfb "$scratch"

for root in "bookworm-minbase bookworm" "bookworm-desktop bookworm $desktop" "bullseye-desktop bullseye $desktop"; do
  set -- $root
  if build_root "$1" "$2" "${3:-}"; then
    if [ -z "${3:-}" ]; then check_minbase_root "$1"; else check_desktop_root "$1"; fi
  else
    failures=$((failures + 1))
  fi
  rm -rf "${scratch:?}/$1"
done

finish
