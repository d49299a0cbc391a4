#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What advert costs in a real window: the processor time of the advert
# process over ten seconds (read from /proc, goal: at most 2% of one core),
# the same while its window is hidden, and the frame pacing measured inside
# the program by window-pacing. Runs in an X server of its own (Xvfb).
# usage: bench/window_cost.sh [build dir] [seconds]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/release}
seconds=${2:-10}
source "$root/bench/lib/cpu_time.bash"
start_xvfb 1280x1024x24

# As a person runs it: from a terminal, so the text is on the screen.
script -qefc "$(printf '%q' "$build/advert")" /dev/null </dev/null >/dev/null 2>&1 &
pids+=($!)
window=$(timeout 30 xdotool search --sync --name '^advert$' | head -n1)
advert=$(xdotool getwindowpid "$window")
sleep 2
echo "advert, window shown: $(usage "$advert")"
xdotool windowunmap --sync "$window"
sleep 1
echo "advert, window hidden: $(usage "$advert")"
xdotool windowmap --sync "$window"
xdotool windowfocus --sync "$window" key space

for ((i = 0; i < 100; i++)); do kill -0 "$advert" 2>/dev/null || break; sleep 0.05; done

echo "window-pacing, $seconds s:"
script -qefc "$(printf '%q' "$build/bench/window-pacing") $seconds" /dev/null </dev/null
