#!/usr/bin/env bash
# Runs every fuzz target in DIR for RUNS inputs, seeded from fuzz/corpus/<target>/ when present.
set -euo pipefail
dir=$1 runs=$2
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
targets=("$dir"/*_fuzz)
((${#targets[@]})) || { echo "fuzz: no targets"; exit 0; }
for t in "${targets[@]}"; do
  name=$(basename "$t")
  work=$(mktemp -d)
  seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  echo "fuzz: $name, $runs runs"
  "$t" -runs="$runs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work" "${seeds[@]}" 2>&1 | tail -n 12
  rm -rf "$work"
done
