#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# advert as a screen saver, in a real X server of its own (Xvfb): drawn on
# the root window, or into a window that another program made, as a screen
# saver daemon starts it; xwd takes the picture.
#   saver_test.sh CASE ADVERT WINDOW_CHECK HOST_WINDOW
set -uo pipefail

case_name=$1 advert=$2 check=$3 host_window=$4

# shellcheck source=tests/window/lib.bash
source "$(dirname "${BASH_SOURCE[0]}")/lib.bash"

need_tools Xvfb xdotool xwd xdpyinfo

# An X server with a screen of WIDTHxHEIGHT ($1), Xvfb's further arguments after it.
start_x() {
  start_xvfb "$1x24" "${@:2}"
}

# Makes a window of WIDTH HEIGHT [input-only] and sets `window` to its id.
host() {
  hosts=$((${hosts:-0} + 1))
  "$host_window" "$@" >"$work/host$hosts" 2>>"$work/host.log" &
  host_pid=$!
  pids+=("$host_pid")
  for ((i = 0; i < start_wait * 10; i++)); do
    [[ -s $work/host$hosts ]] && break
    sleep 0.1
  done
  window=$(head -n1 "$work/host$hosts")
  [[ -n $window ]] || fail "host_window made no window"
}

# advert with the arguments given, standard output in a file.
start_advert() {
  "$advert" "$@" >"$work/stdout" 2>"$work/stderr.log" </dev/null &
  advert_pid=$!
  pids+=("$advert_pid")
}

# SIGTERM ends advert, with status 143.
terminate_advert() {
  kill -TERM "$advert_pid"
  wait_exit "$advert_pid"
  expect_status 143
}

# Waits until xwd's picture of the window (-id ID or -root) shows the
# advertisement's red: the first picture has been drawn.
await_picture() {
  for ((i = 0; i < start_wait * 10; i++)); do
    kill -0 "$advert_pid" 2>/dev/null || fail "advert ended before drawing"
    xwd -silent "$@" -out "$work/first.xwd" 2>>"$work/xwd.log" && "$check" red "$work/first.xwd" && return
    sleep 0.1
  done
  fail "nothing was drawn in ${start_wait} s"
}

screenshot() {
  xwd -silent "$@" -out "$work/shot.xwd" 2>>"$work/xwd.log" || fail "xwd could not take the picture"
}

expect_one_line() {
  [[ $(wc -l <"$work/stderr.log") -eq 1 ]] || fail "stderr is not one line: $(cat "$work/stderr.log")"
  grep -q "$1" "$work/stderr.log" || fail "stderr does not say '$1': $(cat "$work/stderr.log")"
  cat "$work/stderr.log"
}

# The picture in window $1 (an id, or root for the root window) of size $2
# at the scale it fits at ($3), or smoothly scaled down ($3 smooth).
expect_picture_in() {
  local size=$2 expected=$3 name="the $2 window"
  if [[ $1 == root ]]; then
    name="the root window"
    screenshot -root
  else
    screenshot -id "$1"
  fi
  if [[ $expected == smooth ]]; then
    "$check" smooth "$work/shot.xwd" >"$work/check.log" || fail "$name does not show a frame scaled down"
  else
    "$check" picture "$work/shot.xwd" >"$work/check.log" || fail "$name does not show a frame"
    grep -q " at scale $expected in a $size window" "$work/check.log" || fail "not at scale $expected: $(cat "$work/check.log")"
  fi
  cat "$work/check.log"
}

# A window of WIDTH HEIGHT ($1 $2) over the others for half a second, then
# gone, which exposes what it covered; a second later the picture in window
# $3 (as expect_picture_in takes it: $3 to $5).
cover_then_expect() {
  local covered=${window:-}
  host "$1" "$2"
  sleep 0.5
  kill -TERM "$host_pid"
  wait "$host_pid" 2>/dev/null
  window=$covered
  sleep 1
  expect_picture_in "${@:3}"
}

# The processes below $1 (as /proc lists each one's children) whose program is $2.
descendant_running() {
  local queue=("$1") pid child
  while ((${#queue[@]})); do
    pid=${queue[0]}
    queue=("${queue[@]:1}")
    [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$2" ]] && echo "$pid"
    for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do queue+=("$child"); done
  done
}

# Whether process $1 runs: not ended, nor ended and waiting for a parent
# to collect its status (the daemon's process that started it may be gone).
running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ -n $state && $state != Z ]]
}

# XScreenSaver's daemon and its commands, as a user of the session: the
# daemon launches no programs as root, so as nobody when this runs as root,
# in a home of its own that holds its settings.
as_session_user() {
  if [[ $(id -u) -eq 0 ]]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$daemon_home" DISPLAY="$DISPLAY" "$@"
  else
    env HOME="$daemon_home" DISPLAY="$DISPLAY" "$@"
  fi
}

case $case_name in
  root)
    # --root, and -root as XScreenSaver's list writes it: the picture on the
    # whole screen at scale 2, centred on black; the text on the screen.
    start_x 1920x1080
    for option in --root -root; do
      echo "$option:"
      start_advert "$option"
      await_picture -root
      sleep "$settle"
      expect_picture_in root 1920x1080 2
      terminate_advert
      [[ ! -s $work/stdout ]] || fail "$option: something was written to standard output"
    done
    ;;
  root-without-shm)
    # An X server that shares no memory with its clients (no MIT-SHM, as
    # over a network): the same picture, sent in requests.
    start_x 1920x1080 -extension MIT-SHM
    start_advert --root
    await_picture -root
    sleep "$settle"
    expect_picture_in root 1920x1080 2
    terminate_advert
    [[ ! -s $work/stderr.log ]] || fail "advert wrote to stderr: $(cat "$work/stderr.log")"
    ;;
  root-exposed | root-exposed-without-shm)
    # Windows over the root window, then gone: the picture shows whole
    # again, though only what changes is sent each frame; without MIT-SHM
    # as well.
    if [[ $case_name == root-exposed ]]; then start_x 1920x1080; else start_x 1920x1080 -extension MIT-SHM; fi
    start_advert --root
    await_picture -root
    sleep "$settle"
    cover_then_expect 800 600 root 1920x1080 2
    cover_then_expect 1920 1080 root 1920x1080 2
    terminate_advert
    ;;
  window-id-exposed)
    # The same in a window at scale 1 and in one smaller than the picture.
    start_x 1920x1080
    for size in "700 500 1" "320 240 smooth"; do
      set -- $size
      host "$1" "$2"
      host_of_advert=$host_pid
      start_advert --window-id "$window"
      await_picture -id "$window"
      sleep "$settle"
      cover_then_expect 300 200 "$window" "$1x$2" "$3"
      terminate_advert
      kill -TERM "$host_of_advert"
    done
    ;;
  window-id)
    # A window that advert did not make, named in decimal and in hex.
    start_x 1920x1080
    host 1300 1000
    for id in "$window" "$((window))"; do
      start_advert --window-id "$id"
      await_picture -id "$window"
      sleep "$settle"
      expect_picture_in "$window" 1300x1000 2
      terminate_advert
    done
    ;;
  window-id-small)
    # Smaller than the picture, as the settings dialog's preview: scaled
    # down smoothly to fit, centred. -window-id, as XScreenSaver writes it.
    start_x 1920x1080
    for size in "320 200" "200 150" "800 400"; do
      host $size
      start_advert -window-id "$window"
      await_picture -id "$window"
      sleep "$settle"
      expect_picture_in "$window" "${size/ /x}" smooth
      terminate_advert
      kill -TERM "$host_pid"
    done
    ;;
  window-id-resized)
    # The window's resizes are followed: from scale 1 to 2, down below the
    # picture's size and back.
    start_x 1920x1080
    host 700 500
    start_advert --window-id "$window"
    await_picture -id "$window"
    sleep "$settle"
    expect_picture_in "$window" 700x500 1
    for size in "1400 1000 2" "300 250 smooth" "640 480 1"; do
      set -- $size
      xdotool windowsize --sync "$window" "$1" "$2" 2>>"$work/xdotool.log" || fail "cannot resize the window"
      sleep 1
      expect_picture_in "$window" "$1x$2" "$3"
    done
    terminate_advert
    ;;
  window-gone)
    # The window destroyed under it: one line, status 1.
    start_x 1024x768
    host 640 480
    start_advert --window-id "$window"
    await_picture -id "$window"
    kill -TERM "$host_pid"
    wait_exit "$advert_pid"
    expect_status 1
    expect_one_line "went away"
    echo "ended ${took_ms} ms after the window's owner was told to end"
    ;;
  bad-id)
    # Refused with one line and status 2, before anything is drawn: not a
    # number, no such window, a window that cannot be drawn on.
    start_x 1024x768
    host 100 100 input-only
    input_only=$window
    for args in "--window-id 12abc|not a window id" "--window-id 0x|not a window id" "-window-id -5|not a window id" \
      "--window-id 0x1fffff00|no window" "--window-id $input_only|cannot be drawn on"; do
      start_advert ${args%%|*}
      wait_exit "$advert_pid"
      expect_status 2
      expect_one_line "${args##*|}"
    done
    ;;
  environment)
    # XSCREENSAVER_WINDOW, as the daemon sets it, with no option and with
    # --root (as the daemon starts its programs): drawn there, not on the
    # root window; a value that is no window is refused.
    start_x 1920x1080
    host 1280 960
    for option in "" --root; do
      XSCREENSAVER_WINDOW=$window start_advert $option
      await_picture -id "$window"
      sleep "$settle"
      # Left white (its background) had advert drawn on the root window.
      expect_picture_in "$window" 1280x960 2
      terminate_advert
    done
    XSCREENSAVER_WINDOW=nonsense start_advert
    wait_exit "$advert_pid"
    expect_status 2
    expect_one_line XSCREENSAVER_WINDOW
    ;;
  signals)
    # SIGTERM ends it at once (the figure is printed; the bound is a hang's),
    # and SIGINT and SIGHUP as well, each with 128 + its number.
    start_x 1920x1080
    for signal in TERM INT HUP; do
      start_advert --root
      await_picture -root
      sleep 1
      kill -s "$signal" "$advert_pid"
      wait_exit "$advert_pid"
      expect_status $((128 + $(kill -l "$signal")))
      echo "SIG$signal: status $status, ${took_ms} ms after the signal"
    done
    ;;
  daemon)
    # XScreenSaver's own daemon with advert as its one program, written as
    # its list writes programs: -activate shows the advertisement on the
    # screen (advert draws into the daemon's window, which XSCREENSAVER_WINDOW
    # names); -deactivate ends advert.
    need_tools xscreensaver xscreensaver-command setpriv
    start_x 1920x1080
    daemon_home=$(mktemp -d)
    scratch_folders+=("$daemon_home")
    chmod 755 "$daemon_home"
    cat >"$daemon_home/.xscreensaver" <<SETTINGS
mode: one
selected: 0
timeout: 1:00:00
lock: False
fade: False
unfade: False
splash: False
dpmsEnabled: False
programs: $advert -root \\n
SETTINGS
    [[ $(id -u) -eq 0 ]] && chown -R nobody:nogroup "$daemon_home"
    as_session_user xscreensaver -no-splash -verbose >"$work/daemon.log" 2>&1 &
    daemon_pid=$!
    pids+=("$daemon_pid")
    for ((i = 0; i < start_wait * 10; i++)); do
      as_session_user xscreensaver-command -activate >>"$work/command.log" 2>&1 && break
      kill -0 "$daemon_pid" 2>/dev/null || fail "the daemon ended"
      sleep 0.1
    done
    ((i < start_wait * 10)) || fail "the daemon took no -activate in ${start_wait} s"
    for ((i = 0; i < start_wait * 10; i++)); do
      advert_pid=$(descendant_running "$daemon_pid" "$advert" | head -n1)
      [[ -n $advert_pid ]] && break
      sleep 0.1
    done
    [[ -n $advert_pid ]] || fail "the daemon did not start advert in ${start_wait} s"
    pids+=("$advert_pid")
    await_picture -root
    sleep "$settle"
    expect_picture_in root 1920x1080 2
    start=$(now_ms)
    as_session_user xscreensaver-command -deactivate >>"$work/command.log" 2>&1 || fail "-deactivate failed"
    answered=$(($(now_ms) - start))
    for ((i = 0; i < exit_wait * 200; i++)); do
      running "$advert_pid" || break
      sleep 0.005
    done
    running "$advert_pid" && fail "advert still runs ${exit_wait} s after -deactivate"
    echo "advert ended $(($(now_ms) - start)) ms after -deactivate (which answered after ${answered} ms)"
    ;;
  signal-while-grabbed)
    # Another client holds the X server, so advert waits on it mid-frame:
    # SIGTERM still ends it at once.
    start_x 1024x768
    start_advert --root
    await_picture -root
    "$host_window" grab >"$work/grab" 2>>"$work/host.log" &
    pids+=($!)
    for ((i = 0; i < start_wait * 10; i++)); do
      [[ -s $work/grab ]] && break
      sleep 0.1
    done
    [[ -s $work/grab ]] || fail "host_window did not grab the X server"
    sleep 0.5
    terminate_advert
    echo "SIGTERM while the X server was held: status $status, ${took_ms} ms after the signal"
    ;;
  *)
    fail "no such case"
    ;;
esac
echo "PASS ($case_name)"
