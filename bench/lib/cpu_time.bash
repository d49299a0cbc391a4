# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Shared by the benchmark scripts that measure a running program's processor
# use: an X server of their own and processor time read from /proc. Sourced,
# it makes a scratch folder ($scratch) and, on exit, ends the processes
# listed in the array pids and removes the folder.

# shellcheck source=scripts/lib/xvfb.bash
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xvfb.bash"

scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Starts Xvfb at $1 (WIDTHxHEIGHTxDEPTH), exports its DISPLAY and lists it
# last in pids.
start_xvfb() {
  xvfb_start "$1" "$scratch" || exit 1
  pids+=("$xvfb_pid")
}

# Process $1 and all its descendants.
process_tree() {
  local queue=("$1") pid
  while ((${#queue[@]})); do
    pid=${queue[0]}
    queue=("${queue[@]:1}")
    echo "$pid"
    for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do queue+=("$child"); done
  done
}

# Processor ticks (user + system) so far of process $1 and its descendants.
ticks() {
  local total=0 pid
  for pid in $(process_tree "$1"); do
    total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

# Processor use of process $1 (with its descendants) over the next $seconds,
# in % of one core.
usage() {
  local before after
  before=$(ticks "$1")
  sleep "$seconds"
  after=$(ticks "$1")
  awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "%.2f%% of one core (%d ticks of 1/%d s in %d s)\n", 100 * t / hz / s, t, hz, s }'
}
