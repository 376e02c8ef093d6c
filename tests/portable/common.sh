# Shared by the portable installer tests: checks that count failures, an X
# server of the test's own, and the wizard walked to its end by keys.

failures=0
xvfb_pid=

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }
finish() { [ "$failures" -eq 0 ] && echo "all passed"; exit $((failures > 0)); }

# Starts Xvfb on a free display and exports DISPLAY; $1 is a scratch folder.
# -noreset: by default the server resets when its last client leaves, and
# refuses the next one meanwhile (the wizard after the launcher's display
# check, or after the wizard before it).
start_xvfb() {
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset >"$1/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -n 1 "$1/display")
}
stop_xvfb() { [ -z "$xvfb_pid" ] || kill "$xvfb_pid"; xvfb_pid=; }

# Waits for the window titled $1, then presses Return on whatever the
# wizard shows (pages, then the success box) until the process $2 ends.
# False when the window never came or the process outlived the keys.
walk_by_keys() {
  local title=$1 process=$2 window=
  for _ in $(seq 300); do
    window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no window \"$title\" appeared"; return 1; }
  for _ in $(seq 15); do
    kill -0 "$process" 2>/dev/null || return 0
    xdotool key Return 2>/dev/null
    sleep 1
  done
  ! kill -0 "$process" 2>/dev/null
}
