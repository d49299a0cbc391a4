#!/usr/bin/env bash
# Writes the 34-second loop with advert-export a few times and reports the
# time it takes and the file's size, next to the goals (5 s, 2 MiB).
# usage: bench/loop_export.sh [path/to/advert-export] [runs]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exporter=${1:-$root/build/release/advert-export}
runs=${2:-3}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

best=
for ((run = 1; run <= runs; ++run)); do
  start=$(date +%s%N)
  "$exporter" --loop -o "$scratch/loop.gif" 2>/dev/null
  end=$(date +%s%N)
  ms=$(((end - start) / 1000000))
  echo "run $run: $ms ms"
  [[ -z $best || $ms -lt $best ]] && best=$ms
done
bytes=$(stat -c %s "$scratch/loop.gif")
printf 'loop written in %d.%03d s at best (goal: at most 5 s)\n' $((best / 1000)) $((best % 1000))
printf 'loop size %d bytes = %d.%02d MiB (goal: at most 2 MiB)\n' "$bytes" \
  $((bytes / 1048576)) $((bytes % 1048576 * 100 / 1048576))
