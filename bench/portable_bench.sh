#!/usr/bin/env bash
# The portable installer's three budgets, each against the system-runtime
# installer of the same package, ratios side by side:
#   size          the sample installer's growth, against 25 MB
#   first page    start to the wizard's first page shown on an X server
#                 (Xvfb), the runtime's unpacking included, against 1.5
#   unattended    --silent install of a 200 MB package, against 1.05
# Medians of alternating runs, so a busy machine disturbs both kinds alike.
set -euo pipefail
qorpack=@QORPACK@
build=@BUILD@
source_dir=@SOURCE@
runs=${PORTABLE_BENCH_RUNS:-5}
scratch=$(mktemp -d)
xvfb_pid=
trap '[ -z "$xvfb_pid" ] || kill "$xvfb_pid"; rm -rf "$scratch"' EXIT

now() { date +%s.%N; }
median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

sample() {  # sample KIND: the sample installer of that kind
  (cd "$source_dir" && QOR_SAMPLE_RUNTIME=$1 tools/make-sample.sh "$build" 2>/dev/null | tail -n 1 >/dev/null)
  cp "$build/sample/setup" "$scratch/sample-$1"
}
sample system
sample portable
system_size=$(stat -c %s "$scratch/sample-system")
portable_size=$(stat -c %s "$scratch/sample-portable")
growth=$((portable_size - system_size))
runtime=$("$qorpack" list "$scratch/sample-portable" | awk '$2 == "qor-runtime.tar.zst" {print $1}')
unpacked=$(du -sb "$build/tools/runtime/runtime" | cut -f1)
echo "runtime: $runtime bytes compressed, $unpacked bytes unpacked"
echo "size:       portable $portable_size bytes, system $system_size bytes, growth $growth bytes" \
     " ratio to the 25 MB budget $(ratio "$growth" 25000000)"

first_page() {  # first_page INSTALLER: seconds to its first page on $DISPLAY
  export QOR_PREFIX=$scratch/prefix
  rm -rf "$QOR_PREFIX"
  local start; start=$(now)
  "$1" >/dev/null 2>&1 &
  local pid=$!
  until xdotool search --onlyvisible --name "^QOR Tools Setup\$" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null; then
      local status=0; wait "$pid" || status=$?
      echo "$1 ended (status $status) before its first page" >&2
      exit 1
    fi
    sleep 0.01
  done
  local shown; shown=$(now)
  kill -TERM "$pid"; wait "$pid" || true
  awk -v a="$start" -v b="$shown" 'BEGIN {print b - a}'
}
# -noreset: a server that resets when its last client leaves refuses the
# next installer meanwhile.
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset >"$scratch/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$scratch/display")
unset QT_QPA_PLATFORM
for _ in $(seq "$runs"); do
  first_page "$scratch/sample-system" >>"$scratch/page-system"
  first_page "$scratch/sample-portable" >>"$scratch/page-portable"
done
page_system=$(median <"$scratch/page-system")
page_portable=$(median <"$scratch/page-portable")
echo "first page: portable ${page_portable} s, system ${page_system} s," \
     " ratio $(ratio "$page_portable" "$page_system") (budget 1.5)"

mkdir -p "$scratch/large"
for i in 1 2 3 4; do head -c 50000000 /dev/urandom >"$scratch/large/part$i.bin"; done
"$qorpack" installer --runtime system -o "$scratch/large-system" --name Large --from "$scratch/large" >/dev/null
"$qorpack" installer -o "$scratch/large-portable" --name Large --from "$scratch/large" >/dev/null
unattended() {  # unattended INSTALLER: seconds of one --silent install
  export QOR_PREFIX=$scratch/prefix
  rm -rf "$QOR_PREFIX"
  local start; start=$(now)
  QT_QPA_PLATFORM=offscreen "$1" --silent >/dev/null 2>&1
  local done_; done_=$(now)
  awk -v a="$start" -v b="$done_" 'BEGIN {print b - a}'
}
for _ in $(seq "$runs"); do
  unattended "$scratch/large-system" >>"$scratch/silent-system"
  unattended "$scratch/large-portable" >>"$scratch/silent-portable"
done
silent_system=$(median <"$scratch/silent-system")
silent_portable=$(median <"$scratch/silent-portable")
echo "unattended: portable ${silent_portable} s, system ${silent_system} s," \
     " ratio $(ratio "$silent_portable" "$silent_system") (budget 1.05)"
