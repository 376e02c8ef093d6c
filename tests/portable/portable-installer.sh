#!/usr/bin/env bash
# Portable installers as users get them: made by the real qorpack, started
# as files, unattended, offscreen, in a real X window driven by keys, without
# a display, damaged, and stopped by a signal. Every case runs in a prefix of
# its own; the prefix's C:\TEMP must be empty again after each start.
#
#   portable-installer.sh QORPACK
set -uo pipefail
qorpack=$1
source "$(dirname "$0")/common.sh"
scratch=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$scratch"' EXIT

new_prefix() {
  export QOR_PREFIX=$scratch/prefix-$1
  export XDG_DATA_HOME=$scratch/data-$1
  mkdir -p "$QOR_PREFIX"
}
temp_is_empty() { [ -z "$(ls -A "$QOR_PREFIX/drive_c/TEMP" 2>/dev/null)" ]; }
installed() { [ -f "$QOR_PREFIX/drive_c/Program Files/Demo/bin/tool.txt" ]; }

mkdir -p "$scratch/src/bin"
echo "the tool" > "$scratch/src/bin/tool.txt"
setup=$scratch/setup
"$qorpack" installer -o "$setup" --name Demo --from "$scratch/src" >/dev/null || { echo "FAIL: qorpack installer"; exit 1; }
"$qorpack" installer --runtime system -o "$scratch/setup-system" --name Demo --from "$scratch/src" >/dev/null \
  || { echo "FAIL: qorpack installer --runtime system"; exit 1; }

echo "== the launcher is static; the system-runtime installer is not"
check "file says statically linked" grep -q "statically linked" <<<"$(file "$setup")"
check "ldd finds no library" grep -q "not a dynamic executable" <<<"$(ldd "$setup" 2>&1)"
check "the system one is dynamic" grep -q "dynamically linked" <<<"$(file "$scratch/setup-system")"
check "show names the portable kind" grep -q "^A portable installer" <<<"$("$qorpack" show "$setup")"
check "show names the system kind" grep -q "^An installer for a system runtime" <<<"$("$qorpack" show "$scratch/setup-system")"
check "the runtime is one entry" grep -q " qor-runtime.tar.zst$" <<<"$("$qorpack" list "$setup")"
check "the system one carries none" test -z "$("$qorpack" list "$scratch/setup-system" | grep qor-runtime)"

echo "== unattended install and removal through the launcher"
new_prefix silent
out=$(QT_QPA_PLATFORM=offscreen "$setup" --silent 2>&1); status=$?
check "--silent exits 0 ($status: $out)" test "$status" -eq 0
check "--silent installs the files" installed
check "the runtime is gone after --silent" temp_is_empty
QT_QPA_PLATFORM=offscreen "$setup" --silent --remove >/dev/null 2>&1; status=$?
check "--remove exits 0" test "$status" -eq 0
check "--remove removes the files" test ! -e "$QOR_PREFIX/drive_c/Program Files/Demo"
check "the runtime is gone after --remove" temp_is_empty

echo "== what needs no window the launcher does itself, the runtime left packed"
new_prefix console
mkdir -p "$QOR_PREFIX/drive_c/TEMP"
# C:\TEMP holds 4 MB, far less than the runtime (about 24 MB packed, 75 MB
# unpacked): an unpacked runtime, or a free-space check that counted it, fails.
in_small_temp() {
  unshare --mount --map-root-user sh -c 'mount -t tmpfs -o size=4m tmpfs "$QOR_PREFIX/drive_c/TEMP" && exec "$@"' sh \
    env -i PATH="$PATH" QOR_PREFIX="$QOR_PREFIX" HOME="$HOME" "$@"
}
out=$(in_small_temp "$setup" --silent --lang en 2>&1); status=$?
check "--silent beside a 4 MB C:\\TEMP exits 0 ($status: $out)" test "$status" -eq 0
check "--silent without a display installs" installed
check "--lang en speaks English without Qt (got: $out)" grep -q "The installation has completed successfully!" <<<"$out"
out=$(in_small_temp "$setup" --silent --modify Demo 2>&1); status=$?
check "--modify exits 0 ($status: $out)" test "$status" -eq 0
out=$(env -i "$setup" --list 2>&1); status=$?
check "--list exits 0 ($status)" test "$status" -eq 0
check "--list names the runtime (got: $out)" grep -q " qor-runtime.tar.zst$" <<<"$out"
out=$(env -i "$setup" --check 2>&1); status=$?
check "--check exits 0 ($status: $out)" test "$status" -eq 0
check "--check verifies (got: $out)" grep -q "checksum XXH3-128 ok" <<<"$out"
out=$(env -i "$setup" --version 2>&1); status=$?
check "--version exits 0 and names the installer ($status: $out)" test "$status" -eq 0 -a "$out" = "sfx (QOR Installer) 1.0.0"
check "--help exits 0" "$setup" --help >/dev/null
out=$(in_small_temp "$setup" --silent --remove 2>&1); status=$?
check "--remove exits 0 ($status: $out)" test "$status" -eq 0
check "--remove removes the files" test ! -e "$QOR_PREFIX/drive_c/Program Files/Demo"
check "the launcher's own runs leave nothing" temp_is_empty

echo "== the launcher answers as the system-runtime installer does"
new_prefix same
same_answer() {
  local portable system
  portable=$(env -u DISPLAY "$setup" "$@" 2>&1; echo "exit $?")
  system=$(env -u DISPLAY "$scratch/setup-system" "$@" 2>&1; echo "exit $?")
  check "setup $* answers as the system-runtime installer (got: $portable; expected: $system)" \
    test "$portable" = "$system"
}
same_answer --help
same_answer --version
same_answer --no-such-option
same_answer --lang xx --silent
same_answer --list --check
same_answer --check --silent
same_answer --modify Demo
same_answer --silent --remove --modify Demo
same_answer --silent --type odd
same_answer --silent --dir relative
same_answer --silent a.pkg b.pkg
same_answer --silent --log "$scratch/no-such-folder/log"
same_answer --silent --remove
same_answer --silent --lang en --remove
same_answer --silent --modify Demo
check "the refused runs leave nothing" temp_is_empty

echo "== exit status and arguments pass through"
new_prefix usage
QT_QPA_PLATFORM=offscreen "$setup" --silent --no-such-option >/dev/null 2>&1; status=$?
check "a usage error exits 2 (got $status)" test "$status" -eq 2
check "the runtime is gone after a usage error" temp_is_empty

echo "== no display: one line, exit 1, nothing left"
new_prefix nodisplay
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$setup" 2>&1); status=$?
check "no display exits 1 (got $status)" test "$status" -eq 1
check "no display says so in one line (got: $out)" \
  test "$out" = "no display: run with --silent for an unattended installation"
check "no display leaves nothing" temp_is_empty
out=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:1999 "$setup" 2>&1); status=$?
check "a display nobody serves exits 1 (got $status)" test "$status" -eq 1
check "a display nobody serves says so in one line (got: $out)" \
  test "$out" = "no display: run with --silent for an unattended installation"
check "a display nobody serves leaves nothing" temp_is_empty

echo "== a damaged installer installs nothing, and its runtime is never run"
new_prefix damaged
cp "$setup" "$scratch/damaged"
size=$(stat -c %s "$scratch/damaged")
# A byte in the middle of the runtime, the package's last and largest entry.
printf '\x00' | dd of="$scratch/damaged" bs=1 seek=$((size - 5000000)) conv=notrunc status=none
out=$("$scratch/damaged" --silent 2>&1); status=$?
check "a damaged installer exits 1 unattended (got $status)" test "$status" -eq 1
check "unattended, the damaged package box becomes its line (got: $out)" \
  test "$out" = "Ошибка: Пакет повреждён. Установка невозможна"
out=$(QT_QPA_PLATFORM=offscreen "$scratch/damaged" 2>&1); status=$?
check "a damaged installer exits 1 before its wizard (got $status)" test "$status" -eq 1
check "before its wizard, a damaged installer says so (got: $out)" grep -q "damaged package" <<<"$out"
check "a damaged installer installs nothing" test ! -e "$QOR_PREFIX/drive_c/Program Files/Demo"
check "a damaged installer leaves nothing" temp_is_empty

echo "== SIGTERM to the launcher reaches the wizard and ends both with the folders gone"
new_prefix signal
QT_QPA_PLATFORM=offscreen "$setup" >/dev/null 2>&1 &
launcher=$!
for _ in $(seq 200); do pgrep -P "$launcher" >/dev/null && break; sleep 0.1; done
sleep 2  # the wizard up and showing its first page
wizard=$(pgrep -P "$launcher")
check "the wizard runs as the launcher's child" test -n "$wizard"
check "the wizard has no library path in its environment" \
  test -z "$(tr '\0' '\n' </proc/"$wizard"/environ 2>/dev/null | grep -E '^(LD_LIBRARY_PATH|QT_PLUGIN_PATH)=')"
kill -TERM "$launcher"
wait "$launcher"; status=$?
check "the launcher ends by SIGTERM like the wizard (got $status)" test "$status" -eq 143
check "the wizard has ended" test ! -e "/proc/$wizard"
check "SIGTERM leaves nothing" temp_is_empty

# The pixels of the first page of the window titled $1, shown by the process
# $2, into the file $3 (without xwd's header, which names the window).
first_page() {
  local window=
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] && kill -0 "$2" 2>/dev/null || return 1
  sleep 1  # painted
  xwd -silent -id "$window" | python3 -c 'import sys; d = sys.stdin.buffer.read(); sys.stdout.buffer.write(d[int.from_bytes(d[:4], "big"):])' >"$3"
  [ -s "$3" ]
}
pages_differ() { [ -s "$1" ] && [ -s "$2" ] && ! cmp -s "$1" "$2"; }

echo "== the wizard in a real X window, driven by keys"
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null || ! command -v xwd >/dev/null; then
  fail "Xvfb, xdotool and xwd are needed for the real-window case"
else
  # In Russian first: its texts show with the runtime's font and ICU data.
  new_prefix window-ru
  start_xvfb "$scratch"
  env -u QT_QPA_PLATFORM -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=ru_RU.UTF-8 "$setup" >"$scratch/window-ru.log" 2>&1 &
  launcher=$!
  check "the Russian wizard shows its first page" first_page "Demo Setup" "$launcher" "$scratch/page-ru"
  walk_by_keys "Demo Setup" "$launcher" || { fail "the Russian wizard did not finish by keys"; kill -TERM "$launcher"; }
  wait "$launcher"; status=$?
  check "the Russian wizard by keys exits 0 (got $status: $(cat "$scratch/window-ru.log"))" test "$status" -eq 0
  check "the Russian wizard by keys installs the files" installed
  check "the Russian window run leaves nothing" temp_is_empty

  new_prefix window
  env -u QT_QPA_PLATFORM -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 "$setup" >"$scratch/window.log" 2>&1 &
  launcher=$!
  check "the English wizard shows its first page" first_page "Demo Setup" "$launcher" "$scratch/page-en"
  check "the first page's texts differ by language" pages_differ "$scratch/page-ru" "$scratch/page-en"
  # Welcome, install folder, shortcut folder, summary, then the success box.
  walk_by_keys "Demo Setup" "$launcher" || { fail "the wizard did not finish by keys"; kill -TERM "$launcher"; }
  wait "$launcher"; status=$?
  check "the wizard by keys exits 0 (got $status: $(cat "$scratch/window.log"))" test "$status" -eq 0
  check "the wizard by keys installs the files" installed
  check "the window run leaves nothing" temp_is_empty
  stop_xvfb
  unset DISPLAY
fi

finish
