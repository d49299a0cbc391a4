# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What the window and screen saver tests share, sourced after the script has
# set case_name: a scratch folder, the processes a case starts and their end,
# fail(), an X server of the case's own, and waiting for advert to end.

# shellcheck source=scripts/lib/xvfb.bash
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xvfb.bash"

# Bounds that only a hung program reaches; how long things took is printed.
start_wait=30  # for the X server, a window or a first picture to appear
exit_wait=10
change_wait=10  # for the window manager to carry out a change of size
# shellcheck disable=SC2034 # read by the scripts
settle=4  # seconds of animation before a picture is taken: the bands settle after 220 frames

# Under the sanitizers: full stacks, so that the test preset's suppressions
# can name the system libraries whose memory is not advert's leak.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"

work=$(mktemp -d)
# Further folders a case makes outside work, removed at the end with it.
scratch_folders=()
pids=()
# Ends what the case started, the X server last, each with SIGTERM, so that
# Xvfb removes its socket and lock file; SIGKILL only for one that hangs.
cleanup() {
  local i t pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill -TERM "$pid" 2>/dev/null || continue
    for ((t = 0; t < 100; t++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work" "${scratch_folders[@]}"
}
trap cleanup EXIT

# shellcheck disable=SC2154 # case_name is the script's
fail() {
  echo "FAIL ($case_name): $*" >&2
  for log in "$work"/*.log; do [[ -s $log ]] && { echo "--- $(basename "$log")"; cat "$log"; } >&2; done
  exit 1
}

# Fails unless each program named is installed.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
  done
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# start_xvfb SCREEN [ARGUMENT...]
# An X server with one screen of SCREEN (WIDTHxHEIGHTxDEPTH) and Xvfb's
# further ARGUMENTs; DISPLAY names it.
start_xvfb() {
  xvfb_start "$1" "$work" "$start_wait" "${@:2}" || fail "Xvfb did not start"
  pids+=("$xvfb_pid")
}

# Waits for process $1 to end; sets `status` and `took_ms`.
# shellcheck disable=SC2034 # took_ms is for the scripts to print
wait_exit() {
  local pid=$1 start
  start=$(now_ms)
  for ((i = 0; i < exit_wait * 200; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  took_ms=$(($(now_ms) - start))
  kill -0 "$pid" 2>/dev/null && fail "advert still runs ${exit_wait} s later"
  wait "$pid"
  status=$?
}

expect_status() {
  [[ $status -eq $1 ]] || fail "exit status $status, expected $1"
}

# What the cases that look at `window` (set by the script) share: a small
# window manager, for what only one does (size limits, full screen, focus),
# and waiting for the window to take a size or hide the pointer
# (pointer_shown, set by the script).
start_window_manager() {
  need_tools openbox
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for ((i = 0; i < start_wait * 10; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return
    sleep 0.1
  done
  fail "openbox did not start within ${start_wait} s"
}

# Waits until the window's size is $1 (WIDTHxHEIGHT).
# shellcheck disable=SC2154 # window is the script's
wait_for_size() {
  local until=$(($(now_ms) + change_wait * 1000))
  while :; do
    geometry=$(xdotool getwindowgeometry "$window" 2>>"$work/xdotool.log" | sed -n 's/.*Geometry: //p')
    [[ $geometry == "$1" ]] && return
    (($(now_ms) > until)) && fail "the window is $geometry, not $1, after ${change_wait} s"
    sleep 0.1
  done
}

# Waits until pointer_shown says $1 (0: shown, 1: hidden) with the pointer
# over the window.
# shellcheck disable=SC2154 # window and pointer_shown are the script's
wait_for_pointer() {
  local said until=$(($(now_ms) + change_wait * 1000))
  while :; do
    xdotool mousemove --window "$window" 320 240 2>>"$work/xdotool.log"
    "$pointer_shown" >"$work/pointer" 2>>"$work/xdotool.log"
    said=$?
    [[ $said == "$1" ]] && return
    (($(now_ms) > until)) &&
      fail "the pointer is still $( ((said == 0)) && echo shown || echo hidden) after ${change_wait} s: $(cat "$work/pointer")"
    sleep 0.1
  done
}
