#!/usr/bin/env bash
# Installer size and unattended install time for each --compress method on a
# large mixed payload (text from /usr/share and /usr/include, binaries from
# /usr/lib and /usr/bin), with ratios against gzip measured side by side.
# The default method must install fastest among those within 10 % of gzip's
# size. Medians of alternating runs, so a busy machine disturbs all alike.
#   COMPRESSION_BENCH_MB    payload size in MB (default 300)
#   COMPRESSION_BENCH_RUNS  installs per method (default 3)
set -euo pipefail
qorpack=@QORPACK@
megabytes=${COMPRESSION_BENCH_MB:-300}
runs=${COMPRESSION_BENCH_RUNS:-3}
methods=(gzip zstd xz none)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

now() { date +%s.%N; }
median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# copy_until LIMIT DIR...: regular files from DIRs, in name order, into the
# payload while their sizes add up to no more than LIMIT bytes.
copy_until() {
  local limit=$1; shift
  find "$@" -type f -readable -size +1k -printf '%s\t%p\n' 2>/dev/null | LC_ALL=C sort -t $'\t' -k 2 |
    awk -F '\t' -v limit="$limit" '{ total += $1 } total <= limit { print $2 }' |
    while read -r file; do cp --parents "$file" "$scratch/payload"; done
}
mkdir -p "$scratch/payload"
half=$((megabytes * 1024 * 1024 / 2))
copy_until "$half" /usr/share/doc /usr/include /usr/share/perl5 /usr/share/locale
copy_until "$half" /usr/lib/x86_64-linux-gnu /usr/bin
echo "payload: $(du -sb "$scratch/payload" | cut -f1) bytes in $(find "$scratch/payload" -type f | wc -l) files"

for method in "${methods[@]}"; do
  start=$(now)
  "$qorpack" installer --runtime system --compress "$method" --name Bench --from "$scratch/payload" \
    -o "$scratch/setup-$method" >/dev/null
  awk -v a="$start" -v b="$(now)" 'BEGIN {print b - a}' >"$scratch/pack-$method"
done
for _ in $(seq "$runs"); do
  for method in "${methods[@]}"; do
    export QOR_PREFIX=$scratch/prefix
    rm -rf "$QOR_PREFIX"
    start=$(now)
    "$scratch/setup-$method" --silent --accept-license >/dev/null 2>&1
    awk -v a="$start" -v b="$(now)" 'BEGIN {print b - a}' >>"$scratch/install-$method"
  done
done
rm -rf "$scratch/prefix"

gzip_size=$(stat -c %s "$scratch/setup-gzip")
gzip_time=$(median <"$scratch/install-gzip")
printf '%-6s %14s %8s %12s %8s %10s\n' method "size (bytes)" "size/gz" "install (s)" "time/gz" "pack (s)"
for method in "${methods[@]}"; do
  size=$(stat -c %s "$scratch/setup-$method")
  time=$(median <"$scratch/install-$method")
  printf '%-6s %14s %8s %12.2f %8s %10.1f\n' "$method" "$size" "$(ratio "$size" "$gzip_size")" "$time" \
    "$(ratio "$time" "$gzip_time")" "$(cat "$scratch/pack-$method")"
done
