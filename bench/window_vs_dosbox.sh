#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# advert in its 640x480 window beside DOSBox running ADVERT.COM, in one X
# server (Xvfb): rounds that run each in turn for SECONDS (30 by default),
# so that a load that comes and goes falls on both alike. Each run is
# counted as the processor time of the program (with its children) and of
# the X server over the same SECONDS, from /proc; the totals of the rounds
# and their ratio are printed. Goal: advert's total at most 0.6% of one core
# and at least ten times below DOSBox's. Each round also runs window-floor
# (bench/window_floor.cpp), a window that only wakes at every retrace and
# sends one 8x8 square the way advert sends its parts: the least that such a
# window costs in this X server, to measure advert's against.
# usage: bench/window_vs_dosbox.sh [build dir] [seconds] [rounds]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/release}
seconds=${2:-30}
rounds=${3:-3}
source "$root/bench/lib/cpu_time.bash"
# shellcheck source=scripts/lib/dosbox.bash
source "$root/scripts/lib/dosbox.bash"
for tool in dosbox Xvfb xdotool script; do
  command -v "$tool" >/dev/null || {
    echo "$tool is not installed (scripts/packages/test.txt)" >&2
    exit 1
  }
done
for file in ADVERT.COM bench/window-floor; do
  [[ -f $build/$file ]] || {
    echo "no $build/$file: build the release preset first" >&2
    exit 1
  }
done

start_xvfb 1280x1024x24
xvfb=${pids[-1]}
hz=$(getconf CLK_TCK)

# DOSBox as it comes, but for sound, which an X server does not need: its
# own cycles setting and its software output in a window.
mkdir -p "$scratch/drive" "$scratch/home"
cp "$build/ADVERT.COM" "$scratch/drive/ADVERT.COM"
cat >"$scratch/dosbox.conf" <<EOF
[sdl]
fullscreen=false
output=surface
$(dosbox_without_sound)
[autoexec]
mount c "$scratch/drive"
c:
ADVERT.COM
exit
EOF

# Ticks (user + system) of process $1 with its children and of the X server
# over $seconds, as "PROGRAM X": after 4 s for the window to open and the
# bands to settle.
measure() {
  local program_before x_before
  sleep 4
  program_before=$(ticks "$1") x_before=$(ticks "$xvfb")
  sleep "$seconds"
  echo "$(($(ticks "$1") - program_before)) $(($(ticks "$xvfb") - x_before))"
}

# Ends process $1, which runs in window $2, with a key, as a person would.
end_with_key() {
  xdotool windowfocus --sync "$2" key space 2>/dev/null || true
  for ((i = 0; i < 100; i++)); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.05
  done
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

percent() { awk -v t="$1" -v hz="$hz" -v s="$2" 'BEGIN { printf "%.2f%%", 100 * t / hz / s }'; }

advert_program=0 advert_x=0 dosbox_program=0 dosbox_x=0 floor_program=0 floor_x=0
for ((round = 1; round <= rounds; round++)); do
  # From a terminal, as a person runs it: the text is on the screen.
  script -qefc "$(printf '%q' "$build/advert")" /dev/null </dev/null >/dev/null 2>&1 &
  advert_session=$!
  window=$(timeout 30 xdotool search --sync --name '^advert$' | head -n1)
  read -r program x < <(measure "$advert_session")
  end_with_key "$advert_session" "$window"
  advert_program=$((advert_program + program)) advert_x=$((advert_x + x))
  echo "round $round: advert $(percent "$program" "$seconds") of one core, X server $(percent "$x" "$seconds")"

  HOME="$scratch/home" SDL_AUDIODRIVER=dummy dosbox -conf "$scratch/dosbox.conf" >"$scratch/dosbox.log" 2>&1 &
  dosbox=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --class dosbox | tail -n 1)
  read -r program x < <(measure "$dosbox")
  end_with_key "$dosbox" "$window"
  dosbox_program=$((dosbox_program + program)) dosbox_x=$((dosbox_x + x))
  echo "round $round: DOSBox $(percent "$program" "$seconds") of one core, X server $(percent "$x" "$seconds")"

  "$build/bench/window-floor" </dev/null >/dev/null 2>&1 &
  floor=$!
  window=$(timeout 30 xdotool search --sync --name '^window-floor$' | head -n1)
  read -r program x < <(measure "$floor")
  end_with_key "$floor" "$window"
  floor_program=$((floor_program + program)) floor_x=$((floor_x + x))
  echo "round $round: window-floor $(percent "$program" "$seconds") of one core, X server $(percent "$x" "$seconds")"
done

total_seconds=$((rounds * seconds))
advert_total=$((advert_program + advert_x)) dosbox_total=$((dosbox_program + dosbox_x))
echo "advert, $rounds x $seconds s: $(percent "$advert_program" "$total_seconds") + X server" \
  "$(percent "$advert_x" "$total_seconds") = $(percent "$advert_total" "$total_seconds") of one core"
echo "DOSBox, $rounds x $seconds s: $(percent "$dosbox_program" "$total_seconds") + X server" \
  "$(percent "$dosbox_x" "$total_seconds") = $(percent "$dosbox_total" "$total_seconds") of one core"
echo "window-floor, $rounds x $seconds s: $(percent "$floor_program" "$total_seconds") + X server" \
  "$(percent "$floor_x" "$total_seconds") = $(percent "$((floor_program + floor_x))" "$total_seconds") of one core"
awk -v a="$advert_total" -v d="$dosbox_total" \
  'BEGIN { if (a > 0) printf "DOSBox / advert: %.1f times\n", d / a; else print "DOSBox / advert: advert took no ticks" }'
