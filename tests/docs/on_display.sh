#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# An example that needs a display, run as a person at a terminal would run
# it, in an X server of its own (Xvfb): within a bound it must show the
# advertisement (its red), in a window of its own or, as a screen saver, on
# the root window, moving there. Then the key that ends it is typed, and it
# must end by itself with status 0; a program that no key ends (a browser, a
# viewer, a screen saver) is ended with SIGTERM instead.
#   on_display.sh window|root KEY|- WINDOW_CHECK COMMAND
# The current folder is the example's; exits 0 when the checks pass.
set -uo pipefail

if (($# != 4)); then
  echo "usage: $0 window|root KEY|- WINDOW_CHECK COMMAND" >&2
  exit 2
fi
shows_on=$1 key=$2 check=$3 command=$4

# shellcheck source=scripts/lib/xvfb.bash
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xvfb.bash"

# Bounds that only a hung program reaches.
start_wait=60  # for the picture: a browser or an emulator starting beside other tests
exit_wait=10
watch=2  # seconds of the advertisement before it is ended

# Under the sanitizers: full stacks, so that the test preset's suppressions
# can name the system libraries whose memory is not advert's leak.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"

work=$(mktemp -d)
terminal_pid='' session=''
# Ends what is left of the command (every process of its session), then the X server.
cleanup() {
  [[ -n $session ]] && kill -KILL -- "-$session" 2>/dev/null
  [[ -n $terminal_pid ]] && kill -KILL "$terminal_pid" 2>/dev/null && wait "$terminal_pid" 2>/dev/null
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do [[ -s $log ]] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }; done
  exit 1
}

for tool in Xvfb xdpyinfo xdotool xwd script; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits up to $1 seconds for the command to end; sets `status`.
ended_within() {
  local tenths
  for ((tenths = 0; ; tenths++)); do
    if ! kill -0 "$terminal_pid" 2>/dev/null; then
      wait "$terminal_pid"
      status=$?
      terminal_pid=''
      return 0
    fi
    ((tenths < $1 * 10)) || return 1
    sleep 0.1
  done
}

# `session`: the command's session, once script has started it (its child).
find_session() {
  [[ -n $session ]] || read -r session _ 2>/dev/null <"/proc/$terminal_pid/task/$terminal_pid/children"
}

xvfb_start 1600x1200x24 "$work" 30 || fail "Xvfb did not start"

# A terminal of its own, as the shell it was typed at (script gives the
# command a session of its own, whose processes all end with it).
SHELL=/bin/bash script -qefc "$command" /dev/null </dev/null >"$work/terminal.log" 2>&1 &
terminal_pid=$!
started=$(now_ms)

# `window`: the visible window that shows the red, or root.
window=''
until=$((started + start_wait * 1000))
while [[ -z $window ]]; do
  (($(now_ms) > until)) && fail "the advertisement did not show within ${start_wait} s"
  find_session
  if ended_within 0; then
    fail "it ended with status $status before it showed the advertisement"
  fi
  if [[ $shows_on == root ]]; then
    xwd -silent -root -out "$work/shot.xwd" 2>>"$work/xwd.log" && "$check" red "$work/shot.xwd" 2>>"$work/check.log" && window=root
  else
    for id in $(xdotool search --onlyvisible --maxdepth 1 --name '' 2>>"$work/xdotool.log"); do
      if xwd -silent -id "$id" -out "$work/shot.xwd" 2>>"$work/xwd.log" && "$check" red "$work/shot.xwd" 2>>"$work/check.log"; then
        window=$id
        break
      fi
    done
  fi
  [[ -z $window ]] && sleep 0.2
done
echo "the advertisement showed after $(($(now_ms) - started)) ms ($([[ $window == root ]] && echo "on the root window" || echo "in window $window: $(xdotool getwindowname "$window" 2>/dev/null)"))"

if [[ $window == root ]]; then
  # A screen saver's picture moves.
  sleep 0.5
  xwd -silent -root -out "$work/later.xwd" 2>>"$work/xwd.log" || fail "xwd could not take the root window's picture"
  cmp -s "$work/shot.xwd" "$work/later.xwd" && fail "the root window's picture stood still for half a second"
  echo "the root window's picture moves"
fi

# Watched for a while, as a person would before the key: it runs on.
ended_within "$watch" && fail "it ended by itself with status $status while it was watched"

if [[ $key != - ]]; then
  xdotool windowfocus --sync "$window" key "$key" 2>>"$work/xdotool.log" || fail "xdotool could not type $key"
  ended_within "$exit_wait" || fail "it still runs ${exit_wait} s after the key $key"
  ((status == 0)) || fail "after the key $key it ended with status $status"
  echo "the key $key ended it with status 0"
else
  find_session
  [[ -n $session ]] || fail "its session was not found"
  kill -TERM -- "-$session" 2>/dev/null
  ended_within "$exit_wait" || fail "it still runs ${exit_wait} s after SIGTERM"
  echo "SIGTERM ended it (status $status)"
fi
session=''
echo "--- what it wrote on the terminal"
tail -n 20 "$work/terminal.log"
