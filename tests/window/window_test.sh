#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# advert in a real X server of its own (Xvfb), looked at and typed at as a
# person would: xwd takes the window's picture, xdotool finds it and types.
#   window_test.sh CASE ADVERT WINDOW_CHECK CLOSE_WINDOW BUILD_DIR POINTER_SHOWN HOST_WINDOW
set -uo pipefail

case_name=$1 advert=$2 check=$3 close_window=$4 build=$5 pointer_shown=$6 host_window=$7
# shellcheck source=tests/window/lib.bash
source "$(dirname "${BASH_SOURCE[0]}")/lib.bash"

need_tools Xvfb xdpyinfo xdotool xwd xprop script

# Every case's screen, the size that full screen fills.
start_x() {
  start_xvfb 1600x1200x24
}

# Sets `window` once advert's window exists and shows a picture. The window
# is looked up again while it stays black: SDL may replace the first X
# window it made with another one (when it sets up OpenGL rendering).
find_window() {
  local found pid
  for ((i = 0; i < start_wait * 10; i++)); do
    window=$(xdotool search --name '^advert$' 2>>"$work/xdotool.log" | tail -n1)
    if [[ -n $window ]] && xwd -silent -id "$window" -out "$work/first.xwd" 2>/dev/null; then
      found=1
      if "$check" drawn "$work/first.xwd"; then
        pid=$(xdotool getwindowpid "$window" 2>>"$work/xdotool.log")
        [[ -n $pid ]] && pids+=("$pid")
        return 0
      fi
    fi
    sleep 0.1
  done
  [[ -n ${found:-} ]] || fail "no window named advert appeared within ${start_wait} s"
  fail "the window stayed black for ${start_wait} s"
}

press_key() {
  xdotool windowfocus --sync "$window" 2>>"$work/xdotool.log"
  xdotool key "$1" 2>>"$work/xdotool.log"
}

screenshot() {
  xwd -silent -id "$window" -out "$work/shot.xwd" || fail "xwd could not take the window's picture"
}

# What the cases give advert on its command line.
advert_args=()
# The board's own text of the board-text cases.
board=$(dirname "${BASH_SOURCE[0]}")/board.txt

# advert with a terminal as its standard output, as when run from a shell.
start_on_terminal() {
  script -qefc "$(printf '%q ' "$advert" "${advert_args[@]}")" /dev/null </dev/null >"$work/terminal.log" 2>&1 &
  advert_pid=$!
  pids+=("$advert_pid")
}

# advert with its standard output in a file.
start_redirected() {
  "$advert" "${advert_args[@]}" >"$work/stdout" 2>"$work/stderr.log" </dev/null &
  advert_pid=$!
  pids+=("$advert_pid")
}

case $case_name in
  picture-and-key)
    # The window shows the software PC's screen of a frame; a key ends it with status 0.
    start_x
    start_on_terminal
    find_window
    sleep "$settle"
    screenshot
    "$check" picture "$work/shot.xwd" || fail "the window does not show a frame of the screen"
    press_key space
    wait_exit "$advert_pid"
    expect_status 0
    echo "ended with status 0, ${took_ms} ms after the key"
    ;;
  scaled)
    # A bigger window: the picture at twice the size, centred on black bars.
    start_x
    start_on_terminal
    find_window
    xdotool windowmove --sync "$window" 0 0 2>>"$work/xdotool.log" || fail "cannot move the window"
    xdotool windowsize --sync "$window" 1300 1000 2>>"$work/xdotool.log" || fail "cannot resize the window"
    sleep "$settle"
    screenshot
    "$check" picture "$work/shot.xwd" || fail "the resized window does not show a frame at a whole scale"
    grep -q ' at scale 2 in a 1300x1000 window' < <("$check" picture "$work/shot.xwd") || fail "not at scale 2"
    press_key Return
    wait_exit "$advert_pid"
    expect_status 0
    ;;
  exposed)
    # Another window over the picture, then gone: the window, exposed, shows
    # the whole picture again, though only what changes is sent each frame.
    start_x
    start_on_terminal
    find_window
    xdotool windowmove --sync "$window" 0 0 2>>"$work/xdotool.log" || fail "cannot move the window"
    for size in "400 300" "640 480"; do
      "$host_window" $size >"$work/cover" 2>>"$work/host.log" &
      cover_pid=$!
      pids+=("$cover_pid")
      for ((i = 0; i < start_wait * 10; i++)); do
        [[ -s $work/cover ]] && break
        sleep 0.1
      done
      [[ -s $work/cover ]] || fail "host_window made no window"
      sleep 0.5
      kill -TERM "$cover_pid"
      wait "$cover_pid" 2>/dev/null
      rm -f "$work/cover"
      sleep 1
      screenshot
      "$check" picture "$work/shot.xwd" || fail "after a ${size/ /x} window over it the window does not show a frame"
    done
    press_key space
    wait_exit "$advert_pid"
    expect_status 0
    ;;
  texture)
    # The renderer and its streaming texture, as on a machine with a GPU
    # (here OpenGL on Mesa's software rasteriser).
    start_x
    export SDL_RENDER_DRIVER=opengl
    # Under the sanitizers: with the full stacks that name Mesa's unloaded
    # driver in a leak report, GL start-up takes minutes; the other cases
    # look for advert's own leaks.
    export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=1:detect_leaks=0"
    start_on_terminal
    find_window
    sleep "$settle"
    screenshot
    "$check" picture "$work/shot.xwd" || fail "through the texture the window does not show a frame"
    press_key a
    wait_exit "$advert_pid"
    expect_status 0
    ;;
  keys-left-out)
    # Keys the window keeps for itself (F11, Alt+Enter: full screen) and keys
    # the BIOS keeps out of the loop's sight do not end it; the next one does.
    start_x
    start_redirected
    find_window
    sleep 1
    for key in shift ctrl alt Caps_Lock F12 ctrl+Up alt+Tab F11 alt+Return; do press_key "$key"; done
    sleep 1
    kill -0 "$advert_pid" 2>/dev/null || fail "advert ended on a key the BIOS does not report"
    press_key Escape
    wait_exit "$advert_pid"
    expect_status 0
    ;;
  held-across-start)
    # Return held down through the X server as advert starts, and let go
    # after its window has focus: the X server's repeats of the held key
    # store nothing, nor does its release; the next press ends it.
    start_x
    xdotool keydown Return 2>>"$work/xdotool.log" || fail "xdotool cannot hold a key"
    start_redirected
    find_window
    sleep 1
    xdotool keyup Return 2>>"$work/xdotool.log"
    sleep 1
    kill -0 "$advert_pid" 2>/dev/null || fail "advert ended on a key held down before its window had focus"
    press_key Return
    wait_exit "$advert_pid"
    expect_status 0
    ;;
  sent-key-then-restart)
    # Each run ended by a key sent to its window, the way demo and test rigs
    # drive windows; xdotool then leaves the X server holding the key down
    # (its window is gone before the release). The next start in the same X
    # session runs on until a key goes down while it has focus.
    start_x
    for run in 1 2 3; do
      start_redirected
      find_window
      sleep 1.5
      kill -0 "$advert_pid" 2>/dev/null || fail "run $run ended by itself"
      xdotool keyup space 2>>"$work/xdotool.log"
      xdotool key --delay 500 --window "$window" space 2>>"$work/xdotool.log"
      wait_exit "$advert_pid"
      expect_status 0
    done
    ;;
  minimum-size)
    # Under a window manager the window keeps its minimum size: asked to
    # shrink to 190x130 it stays 640x480, with the picture whole at scale 1.
    start_x
    start_window_manager
    start_redirected
    find_window
    xprop -id "$window" WM_NORMAL_HINTS >"$work/hints" 2>>"$work/xdotool.log"
    grep -q 'minimum size: 640 by 480' "$work/hints" || fail "no minimum size of 640x480 in WM_NORMAL_HINTS: $(cat "$work/hints")"
    xdotool windowsize "$window" 190 130 2>>"$work/xdotool.log" || fail "cannot ask for another size"
    sleep 1
    geometry=$(xdotool getwindowgeometry "$window" 2>>"$work/xdotool.log" | sed -n 's/.*Geometry: //p')
    [[ $geometry == 640x480 ]] || fail "the window is $geometry after asking for 190x130"
    sleep "$settle"
    screenshot
    "$check" picture-without-text "$work/shot.xwd" >"$work/check.log" 2>&1 || fail "the window does not show a frame"
    grep -q ' at scale 1 in a 640x480 window' "$work/check.log" || fail "the window does not show a frame at scale 1"
    press_key space
    wait_exit "$advert_pid"
    expect_status 0
    ;;
  full-screen)
    # --fullscreen under a window manager: the window fills the screen, the
    # picture at scale 2 in it, and the pointer is hidden over it; F11 brings
    # back the 640x480 window and the pointer.
    start_x
    start_window_manager
    "$advert" --fullscreen >"$work/stdout" 2>"$work/stderr.log" </dev/null &
    advert_pid=$!
    pids+=("$advert_pid")
    find_window
    wait_for_size 1600x1200
    xprop -id "$window" _NET_WM_STATE 2>>"$work/xdotool.log" | grep -q _NET_WM_STATE_FULLSCREEN ||
      fail "the window manager was not asked for full screen"
    wait_for_pointer 1
    sleep "$settle"
    screenshot
    "$check" picture-without-text "$work/shot.xwd" >"$work/check.log" 2>&1 || fail "the screen does not show a frame"
    grep -q ' at scale 2 in a 1600x1200 window' "$work/check.log" || fail "not at scale 2: $(cat "$work/check.log")"
    press_key F11
    wait_for_size 640x480
    wait_for_pointer 0
    press_key F11
    wait_for_size 1600x1200
    wait_for_pointer 1
    press_key space
    wait_exit "$advert_pid"
    expect_status 0
    ;;
  close)
    # Closing the window, as a window manager asks a window to.
    start_x
    start_redirected
    find_window
    sleep 1
    "$close_window" "$window" || fail "could not ask the window to close"
    wait_exit "$advert_pid"
    expect_status 0
    echo "ended with status 0, ${took_ms} ms after the close request"
    ;;
  no-display)
    # No display at all: one line that says so and names advert-export, status 1.
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout "$exit_wait" "$advert" \
      >"$work/stdout" 2>"$work/stderr.log" </dev/null
    status=$?
    expect_status 1
    [[ $(wc -l <"$work/stderr.log") -eq 1 ]] || fail "stderr is not one line"
    grep -q 'advert-export' "$work/stderr.log" || fail "the error does not name advert-export"
    grep -qi 'display' "$work/stderr.log" || fail "the error does not say the display is missing"
    [[ ! -s $work/stdout ]] || fail "something was written to standard output"
    cat "$work/stderr.log"
    ;;
  signal-INT | signal-TERM | signal-HUP)
    # A signal ends it cleanly at once with status 128 + the signal's number.
    signal=${case_name#signal-}
    number=$(kill -l "$signal")
    start_x
    start_redirected
    find_window
    sleep 1
    kill -s "$signal" "$advert_pid"
    wait_exit "$advert_pid"
    expect_status $((128 + number))
    echo "SIG$signal: status $status, ${took_ms} ms after the signal"
    ;;
  signal-while-writing)
    # Standard output a pipe that is full and never read: the text's write
    # waits, and a signal still ends the program.
    start_x
    exec {full_pipe}> >(exec sleep 600)
    pids+=($!)
    head -c 65536 /dev/zero >&"$full_pipe"  # a pipe's whole capacity
    "$advert" 1>&"$full_pipe" 2>"$work/stderr.log" </dev/null &
    advert_pid=$!
    pids+=("$advert_pid")
    sleep 2
    kill -0 "$advert_pid" 2>/dev/null || fail "advert ended before the signal"
    kill -s TERM "$advert_pid"
    wait_exit "$advert_pid"
    expect_status 143
    echo "SIGTERM during the write: status $status, ${took_ms} ms after the signal"
    ;;
  redirected)
    # Standard output in a file: the file gets the text, byte for byte, and
    # the screen shows the bands without it.
    start_x
    start_redirected
    find_window
    sleep "$settle"
    screenshot
    "$check" picture-without-text "$work/shot.xwd" || fail "the screen is not a frame without the text"
    press_key space
    wait_exit "$advert_pid"
    expect_status 0
    "$check" message "$work/stdout" || fail "the file does not hold the text"
    ;;
  null-device)
    # Standard output on /dev/null, as launchers often leave it: not a
    # redirection, so the text shows on the screen.
    start_x
    "$advert" >/dev/null 2>"$work/stderr.log" </dev/null &
    advert_pid=$!
    pids+=("$advert_pid")
    find_window
    sleep "$settle"
    screenshot
    "$check" picture "$work/shot.xwd" || fail "the screen does not show a frame with the text"
    press_key space
    wait_exit "$advert_pid"
    expect_status 0
    ;;
  desktop-entry)
    # The installed desktop entry, started as a launcher starts it (gio
    # launch, GLib's own reading of the Exec line) with standard output in
    # a regular file, as a session log often is: the text shows on the screen.
    need_tools gio
    cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || fail "cmake --install failed"
    start_x
    gio launch "$work/prefix/share/applications/fi.punainenkaista.advert.desktop" \
      >"$work/stdout" 2>"$work/launch.log" </dev/null || fail "gio launch failed"
    find_window
    advert_pid=${pids[-1]}
    [[ $(readlink "/proc/$advert_pid/exe") == "$work/prefix/bin/advert" ]] || fail "the window is not the installed advert's"
    # The window's class is the one the entry names, so that a task bar
    # groups it under the entry; its icon is the installed icon's picture.
    entry_class=$(sed -n 's/^StartupWMClass=//p' "$work/prefix/share/applications/fi.punainenkaista.advert.desktop")
    [[ -n $entry_class ]] || fail "the desktop entry has no StartupWMClass"
    xprop -id "$window" WM_CLASS >"$work/class" 2>>"$work/xdotool.log"
    [[ $(cat "$work/class") == "WM_CLASS(STRING) = \"$entry_class\", \"$entry_class\"" ]] ||
      fail "the window's $(cat "$work/class"), the entry's StartupWMClass $entry_class"
    xprop -id "$window" -notype 32c _NET_WM_ICON >"$work/icon" 2>>"$work/xdotool.log"
    "$check" icon "$work/icon" "$work/prefix/share/icons/hicolor/64x64/apps/advert.png" || fail "the window's icon"
    sleep "$settle"
    screenshot
    "$check" picture "$work/shot.xwd" || fail "the screen does not show a frame with the text"
    press_key space
    for ((i = 0; i < exit_wait * 100; i++)); do
      kill -0 "$advert_pid" 2>/dev/null || break
      sleep 0.01
    done
    kill -0 "$advert_pid" 2>/dev/null && fail "advert still runs ${exit_wait} s after the key"
    [[ ! -s $work/stdout ]] || fail "the text went to the launcher's standard output"
    ;;
  board-text)
    # --message: the window shows a board's own text (box drawing, shades,
    # accented letters, a row of 80) over the stock bands, frame for frame
    # the headless program's with the same text.
    start_x
    advert_args=(--message "$board")
    start_on_terminal
    find_window
    sleep "$settle"
    screenshot
    "$check" --message "$board" picture "$work/shot.xwd" || fail "the window does not show a frame with the board's text"
    press_key space
    wait_exit "$advert_pid"
    expect_status 0
    ;;
  board-text-redirected)
    # The board's text, not the program's, goes to a redirected standard output.
    start_x
    advert_args=(-message "$board")
    start_redirected
    find_window
    sleep 1
    press_key space
    wait_exit "$advert_pid"
    expect_status 0
    "$check" --message "$board" message "$work/stdout" || fail "the file does not hold the board's text"
    ;;
  closed-pipe)
    # Standard output a pipe whose reader is gone: the write fails, advert goes on.
    start_x
    ( "$advert" 2>"$work/stderr.log" </dev/null; echo $? >"$work/status" ) | true &
    pids+=($!)
    find_window
    advert_pid=$(xdotool getwindowpid "$window")
    pids+=("$advert_pid")
    sleep 1
    [[ -e $work/status ]] && fail "advert ended when its pipe was closed (status $(cat "$work/status"))"
    press_key space
    for ((i = 0; i < exit_wait * 100; i++)); do
      [[ -s $work/status ]] && break
      sleep 0.01
    done
    [[ -s $work/status ]] || fail "advert still runs ${exit_wait} s after the key"
    status=$(cat "$work/status")
    expect_status 0
    ;;
  *)
    fail "no such case"
    ;;
esac
echo "PASS ($case_name)"
