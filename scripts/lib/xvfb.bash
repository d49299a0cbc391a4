# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# An X server of a script's own (Xvfb), for the window and DOSBox tests and
# the processor-use benchmarks; sourced. Other X servers run beside it: Xvfb
# takes the first free display number and reports it (-displayfd), and
# -noreset keeps it from resetting whenever its last client leaves.

# xvfb_start SCREEN FOLDER [SECONDS [ARGUMENT...]]
# Starts Xvfb with one screen of SCREEN (WIDTHxHEIGHTxDEPTH) and the further
# ARGUMENTs (such as -extension MIT-SHM, to leave one out), its log in
# FOLDER/xvfb.log, and waits up to SECONDS (30 by default) until it answers
# a client: under load one that has reported its number has been seen to
# turn the first clients away. A server that ends before it reports (one
# that lost its number to another starting at the same time) is started
# again, twice at most. Then DISPLAY names it and xvfb_pid is its process.
# Otherwise it ends the server, says why on standard error and returns 1.
# Safe under set -e.
xvfb_start() {
  local attempt
  for ((attempt = 0; attempt < 3; attempt++)); do
    _xvfb_try "$@" && return 0
    (($? == 2)) || return 1
  done
  echo "Xvfb ended as it started, three times: $(tail -n 3 "$2/xvfb.log")" >&2
  return 1
}

# One start of xvfb_start: 1 when the server does not answer, 2 when it ends
# before it reports its number.
_xvfb_try() {
  local screen=$1 folder=$2 seconds=${3:-30} tenths
  local number_file=$folder/xvfb.display
  shift $(($# < 3 ? $# : 3))
  rm -f "$number_file"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" 3>"$number_file" 2>>"$folder/xvfb.log" &
  xvfb_pid=$!
  for ((tenths = 0; tenths < 10 * seconds; tenths++)); do
    [[ -s $number_file ]] && break
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      wait "$xvfb_pid" 2>/dev/null || true
      xvfb_pid=''
      return 2
    fi
    sleep 0.1
  done
  if [[ -s $number_file ]]; then
    DISPLAY=":$(head -n 1 "$number_file")"
    export DISPLAY
    for (( ; tenths < 10 * seconds; tenths++)); do
      xdpyinfo >/dev/null 2>&1 && return 0
      sleep 0.1
    done
    echo "Xvfb on $DISPLAY did not answer within $seconds s" >&2
  else
    echo "Xvfb did not report a display within $seconds s" >&2
  fi
  xvfb_stop
  return 1
}

# Ends the X server that xvfb_start started, with SIGTERM so that it removes
# its socket and lock file; SIGKILL only for one that hangs.
xvfb_stop() {
  local tenths
  [[ -n ${xvfb_pid:-} ]] || return 0
  if kill -TERM "$xvfb_pid" 2>/dev/null; then
    for ((tenths = 0; tenths < 50; tenths++)); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$xvfb_pid" 2>/dev/null || true
  fi
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=''
  return 0
}
