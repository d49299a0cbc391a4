#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the web page costs: the size of advert.html (raw and gzipped), and the
# processor time over ten seconds of Chromium showing it beside that of the
# native window (advert), measured the same way: each in an X server of its
# own (Xvfb, no GPU), the program's processes with their descendants and the
# X server read from /proc, the picture at 640x480 and at twice that.
# usage: bench/web_cost.sh [page] [native build dir] [seconds]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
page=${1:-$root/build/web/advert.html}
build=${2:-$root/build/release}
seconds=${3:-10}
source "$root/bench/lib/cpu_time.bash"

echo "advert.html: $(stat -c %s "$page") bytes, $(gzip -9 -c "$page" | wc -c) gzipped"

# Runs $2... in a fresh Xvfb of size $1 and prints the processor use of the
# program's processes and of the X server over $seconds.
run_in_xvfb() {
  local screen=$1 label=$2
  shift 2
  start_xvfb "$screen"
  local xvfb=${pids[-1]}
  "$@" >/dev/null 2>&1 &
  local pid=$!
  pids+=("$pid")
  sleep 4
  local before_p before_x after_p after_x hz
  before_p=$(ticks "$pid")
  before_x=$(ticks "$xvfb")
  sleep "$seconds"
  after_p=$(ticks "$pid")
  after_x=$(ticks "$xvfb")
  hz=$(getconf CLK_TCK)
  awk -v p=$((after_p - before_p)) -v x=$((after_x - before_x)) -v hz="$hz" -v s="$seconds" -v l="$label" \
    'BEGIN { printf "%-34s %6.2f%% of one core, X server %5.2f%%, together %6.2f%%\n", l, 100 * p / hz / s, 100 * x / hz / s, 100 * (p + x) / hz / s }'
  kill "$pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$pid" "$xvfb" 2>/dev/null || true
}

chromium_page() {
  local size=$1
  local sandbox=()
  [[ $(id -u) -eq 0 ]] && sandbox=(--no-sandbox)
  chromium "${sandbox[@]}" --user-data-dir="$scratch/profile-$size" --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --disable-quic --disable-gpu --window-position=0,0 \
    --window-size="$size" --app="file://$page"
}

echo "processor use over $seconds s (Xvfb, no GPU):"
run_in_xvfb 1280x1024x24 "advert window, 640x480" "$build/advert"
run_in_xvfb 1280x1024x24 "advert.html in Chromium, 640x480" chromium_page 700,560
run_in_xvfb 1600x1200x24 "advert.html in Chromium, 1280x960" chromium_page 1400,1100
