#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# advert on Wayland: in Weston, a Wayland compositor of the case's own, with
# SDL's Wayland driver and no X display. Weston runs on its X11 back-end in
# an X server of its own (Xvfb), whose window is Weston's output: xwd takes
# its picture and xdotool types into it. (Its headless back-end has no seat,
# and SDL 2.26 ends in a segmentation fault on a compositor without one.)
# Weston's protocol log shows what advert asks of the compositor.
#   wayland_test.sh CASE ADVERT WINDOW_CHECK BUILD_DIR
set -uo pipefail

case_name=$1 advert=$2 check=$3 build=$4
# shellcheck source=tests/window/lib.bash
source "$(dirname "${BASH_SOURCE[0]}")/lib.bash"

need_tools Xvfb xdpyinfo xdotool xwd script weston

# On Wayland SDL draws through OpenGL (EGL, on Mesa's software rasteriser
# here), as the texture case on X11 does. Under the sanitizers: with the full
# stacks, GL start-up takes minutes, and Mesa's driver is unloaded by the
# time leaks are reported, so that no suppression can name it; the X11 cases
# look for advert's own leaks.
export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=1:detect_leaks=0"

# Weston's output, which kiosk-shell fills with the one window.
output_size=1280x1024

# Weston on the X server, its sockets in a runtime folder of its own;
# `output` is its window. Weston 10 (Debian 12) names its back-ends and
# shells by their modules, later ones (14 in Debian 13) by short names, with
# a --renderer option.
start_weston() {
  local backend=x11-backend.so renderer=--use-pixman shell=kiosk-shell.so help
  help=$(weston --help 2>&1)
  grep -q 'x11-backend\.so' <<<"$help" || backend=x11
  grep -q -- '--renderer=' <<<"$help" && renderer=--renderer=pixman
  grep -q 'defaults to desktop-shell\.so' <<<"$help" || shell=kiosk
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  weston --backend="$backend" "$renderer" --shell="$shell" --socket=wayland-advert \
    --width="${output_size%x*}" --height="${output_size#*x}" --idle-time=0 \
    --log="$work/weston-protocol.txt" --logger-scopes=log,proto >"$work/weston.log" 2>&1 &
  pids+=($!)
  for ((i = 0; i < start_wait * 10; i++)); do
    output=$(xdotool search --class '^Weston Compositor$' 2>>"$work/xdotool.log" | head -n 1)
    if [[ -n $output && -S $XDG_RUNTIME_DIR/wayland-advert ]]; then
      # The X server's keys go to Weston's output while the pointer is in it
      # (no window manager: the focus follows the pointer).
      xdotool mousemove --window "$output" 100 100 2>>"$work/xdotool.log"
      return
    fi
    sleep 0.1
  done
  tail -n 20 "$work/weston-protocol.txt" >"$work/weston-start.log" 2>/dev/null
  fail "Weston did not start within ${start_wait} s"
}

# advert on Wayland alone: no X display to fall back to. libdecor's plugins
# are left out, so that the window has no decorations and Weston's output
# holds its picture alone.
on_wayland() {
  mkdir -p "$work/no-plugins"
  env -u DISPLAY WAYLAND_DISPLAY=wayland-advert SDL_VIDEODRIVER=wayland LIBDECOR_PLUGIN_DIR="$work/no-plugins" "$@"
}

# advert with a terminal as its standard output, as when run from a shell.
start_on_terminal() {
  on_wayland script -qefc "$(printf '%q ' "$advert")" /dev/null </dev/null >"$work/terminal.log" 2>&1 &
  advert_pid=$!
  pids+=("$advert_pid")
}

# advert with its standard output in a file.
start_redirected() {
  on_wayland "$advert" >"$work/stdout" 2>"$work/stderr.log" </dev/null &
  advert_pid=$!
  pids+=("$advert_pid")
}

# Waits until Weston's output shows the advertisement's red.
await_picture() {
  for ((i = 0; i < start_wait * 10; i++)); do
    kill -0 "$advert_pid" 2>/dev/null || fail "advert ended before its window showed a picture"
    xwd -silent -id "$output" -out "$work/first.xwd" 2>>"$work/xwd.log" && "$check" red "$work/first.xwd" && return
    sleep 0.1
  done
  fail "no picture in Weston's output within ${start_wait} s"
}

# Waits until Weston has given advert's window the keyboard: the last
# keyboard event in its protocol log is an enter.
await_keyboard() {
  for ((i = 0; i < start_wait * 10; i++)); do
    grep -oE 'wl_keyboard@[0-9]+\.(enter|leave)' "$work/weston-protocol.txt" | tail -n 1 | grep -q enter && return
    sleep 0.1
  done
  fail "advert's window did not get the keyboard within ${start_wait} s"
}

screenshot() {
  xwd -silent -id "$output" -out "$work/shot.xwd" 2>>"$work/xwd.log" || fail "xwd could not take Weston's picture"
}

case $case_name in
  window)
    # The window opens with its picture at a whole scale; its app_id names
    # the installed desktop entry (as Wayland's compositors file a window
    # under an entry) and is its StartupWMClass; a key ends it with status 0.
    cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || fail "cmake --install failed"
    entry=$(find "$work/prefix/share/applications" -maxdepth 1 -name '*.desktop' | head -n 1)
    [[ -n $entry ]] || fail "no desktop entry was installed"
    start_xvfb 1600x1200x24
    start_weston
    start_on_terminal
    await_picture
    app_ids=$(grep -o 'xdg_toplevel@[0-9]*\.set_app_id("[^"]*")' "$work/weston-protocol.txt" | sed 's/.*("\(.*\)")/\1/' | sort -u)
    [[ -n $app_ids ]] || fail "advert set no app_id"
    [[ $app_ids == "$(basename "$entry" .desktop)" ]] || fail "the app_id is $app_ids, the desktop entry $(basename "$entry")"
    grep -qx "StartupWMClass=$app_ids" "$entry" || fail "the desktop entry's StartupWMClass is not $app_ids"
    echo "app_id: $app_ids"
    sleep "$settle"
    # Weston puts each rectangle of its output that changed into its X window
    # with a request of its own: a picture taken between two of them holds
    # two frames. Of a few pictures, one must be a whole frame.
    for ((shots = 0; shots < 5; shots++)); do
      screenshot
      "$check" picture "$work/shot.xwd" >"$work/check.log" 2>&1 && break
    done
    ((shots < 5)) || fail "none of 5 pictures of Weston's output shows a frame"
    grep -q " at scale 2 in a $output_size window" "$work/check.log" || fail "not at scale 2 in $output_size"
    cat "$work/check.log"
    await_keyboard
    xdotool key space 2>>"$work/xdotool.log"
    wait_exit "$advert_pid"
    expect_status 0
    echo "ended with status 0, ${took_ms} ms after the key"
    ;;
  signal-TERM)
    # SIGTERM ends it at once with status 143, as on X11.
    start_xvfb 1600x1200x24
    start_weston
    start_redirected
    await_picture
    kill -TERM "$advert_pid"
    wait_exit "$advert_pid"
    expect_status 143
    echo "SIGTERM: status $status, ${took_ms} ms after the signal"
    ;;
  *)
    fail "no such case"
    ;;
esac
echo "PASS ($case_name)"
