#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What advert costs as a screen saver beside what it costs in its window:
# the processor time of the advert process over ten seconds (read from
# /proc) drawing on the root window of a 1920x1080 screen (scale 2) and of a
# 3840x2160 one (scale 4), then in its 640x480 window as
# bench/window_cost.sh runs it; each in an X server of its own (Xvfb), whose
# own time is shown beside, with the sum of the two. Goals: the sum at most
# 1.5% of one core at 1920x1080, at most 3% at 3840x2160.
# usage: bench/saver_cost.sh [build dir] [seconds]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/release}
seconds=${2:-10}
source "$root/bench/lib/cpu_time.bash"

# Processor use of $1 and of the X server $2 over the same $seconds.
both() {
  local advert_before x_before advert_after x_after hz
  hz=$(getconf CLK_TCK)
  advert_before=$(ticks "$1") x_before=$(ticks "$2")
  sleep "$seconds"
  advert_after=$(ticks "$1") x_after=$(ticks "$2")
  awk -v a=$((advert_after - advert_before)) -v x=$((x_after - x_before)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%.2f%% of one core, X server %.2f%%, together %.2f%% (%d and %d ticks of 1/%d s in %d s)\n",
             100 * a / hz / s, 100 * x / hz / s, 100 * (a + x) / hz / s, a, x, hz, s }'
}

for screen in "1920x1080 2" "3840x2160 4"; do
  read -r size scale <<<"$screen"
  start_xvfb "${size}x24"
  xvfb_root=${pids[-1]}
  "$build/advert" --root </dev/null >/dev/null 2>&1 &
  saver=$!
  pids+=("$saver")
  sleep 2
  echo "advert --root, $size (scale $scale): $(both "$saver" "$xvfb_root")"
  kill "$saver" "$xvfb_root"
done

start_xvfb 1280x1024x24
xvfb_window=${pids[-1]}
script -qefc "$(printf '%q' "$build/advert")" /dev/null </dev/null >/dev/null 2>&1 &
pids+=($!)
window=$(timeout 30 xdotool search --sync --name '^advert$' | head -n1)
advert=$(xdotool getwindowpid "$window")
sleep 2
echo "advert, 640x480 window: $(both "$advert" "$xvfb_window")"
