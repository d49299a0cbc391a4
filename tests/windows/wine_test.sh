#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# advert.exe and advert.scr under Wine, in an X server of their own (Xvfb),
# looked at and typed at as the Linux window tests do: xwd takes a window's
# picture, window_check compares it with the software PC's frames, xdotool
# types and moves the pointer.
#   wine_test.sh CASE WINDOWS_BUILD WINE_PREFIX WINDOW_CHECK ADVERT POINTER_SHOWN CLOSE_WINDOW
# WINDOWS_BUILD holds advert.exe, advert.scr and the test programs; ADVERT is
# the Linux program, whose refusals and version the Windows one must match.
# The case "prefix" makes WINE_PREFIX, once a run; the others use it, one at
# a time: Wine's desktop process keeps the display of the first program that
# starts it.
set -uo pipefail

case_name=$1 windows=$2 prefix=$3 check=$4 linux_advert=$5 pointer_shown=$6 close_window=$7
# shellcheck source=tests/window/lib.bash
source "$(dirname "${BASH_SOURCE[0]}")/../window/lib.bash"

need_tools wine wineserver wineboot Xvfb xdpyinfo xdotool xwd xwininfo

# Wine starts its desktop process and its fonts' cache with a program's
# first window, which takes long under load.
start_wait=60

export WINEPREFIX=$prefix
# Wine 10 complains on standard error without a session's runtime folder
# (as under sudo or in a build root), which the refusal cases read.
if [[ -z ${XDG_RUNTIME_DIR:-} || ! -d $XDG_RUNTIME_DIR ]]; then
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
# No debugging output, and no .NET or HTML engine to offer to install.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exe=$windows/advert.exe
scr=$windows/advert.scr
saver_host=$windows/saver_host.exe
board=$(dirname "${BASH_SOURCE[0]}")/../window/board.txt

# Ends every Windows process of the prefix, and waits for it, before the X
# server goes: the next case starts Wine's desktop on its own display.
end_wine() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
}
# Not for the cases that run no Windows program: they run beside the others.
if [[ $case_name == imports || $case_name == zip ]]; then
  trap cleanup EXIT
else
  trap 'end_wine; cleanup' EXIT
fi

# Every case's screen, with a small window manager: Wine gives a window the
# X server's focus through one, and passes on the keys typed into it.
start_x() {
  start_xvfb 1600x1200x24
  start_window_manager
}

# Sets `window` once a window named $1 exists and shows a picture.
find_window() {
  local name=$1 found=''
  window_name=$name
  for ((i = 0; i < start_wait * 10; i++)); do
    window=$(xdotool search --name "^$name\$" 2>>"$work/xdotool.log" | tail -n1)
    if [[ -n $window ]] && xwd -silent -id "$window" -out "$work/first.xwd" 2>/dev/null; then
      found=1
      "$check" drawn "$work/first.xwd" && return 0
    fi
    sleep 0.1
  done
  [[ -n $found ]] || fail "no window named $name appeared within ${start_wait} s"
  fail "the window stayed black for ${start_wait} s"
}

# Wine gives its window the X server's focus as the program activates it;
# asked again, the window loses and regains it, and Wine passes on no keys
# while it catches up: the focus is asked for only where it is elsewhere.
press_key() {
  local focused
  focused=$(xdotool getwindowfocus 2>>"$work/xdotool.log")
  if [[ $focused != "$window" ]]; then
    echo "focus on ${focused:-none}, not $window" >>"$work/xdotool.log"
    xdotool windowfocus --sync "$window" 2>>"$work/xdotool.log"
    sleep 0.5
  fi
  xdotool key "$1" 2>>"$work/xdotool.log"
}

# shot NAME CHECK_ARGUMENT...
# Takes the window's picture into NAME.xwd until window_check
# CHECK_ARGUMENT... NAME.xwd passes, three times at most: a picture taken
# while Wine copies a frame's to the X server can be half of each. The
# check's output is in check-NAME.log.
shot() {
  local name=$1 attempt
  shift
  for attempt in 1 2 3; do
    if xwd -silent -id "$window" -out "$work/$name.xwd" 2>"$work/check-$name.log"; then
      "$check" "$@" "$work/$name.xwd" >"$work/check-$name.log" 2>&1 && return 0
    else
      # Wine may have made the window's X window anew (as a window manager
      # took it on): looked up again.
      window=$(xdotool search --name "^$window_name\$" 2>>"$work/xdotool.log" | tail -n1)
    fi
    sleep 0.05
  done
  if ! kill -0 "$advert_pid" 2>/dev/null; then
    wait "$advert_pid"
    echo "(the program has ended, with status $?)" >>"$work/check-$name.log"
  fi
  return 1
}

# wait_for_shot NAME PATTERN CHECK_ARGUMENT...
# Takes shots (shot NAME CHECK_ARGUMENT...) until the check passes and says
# PATTERN: the window manager may size a window more than once on the way
# to what was asked.
wait_for_shot() {
  local name=$1 pattern=$2 until=$(($(now_ms) + change_wait * 1000))
  shift 2
  until shot "$name" "$@" && grep -q "$pattern" "$work/check-$name.log"; do
    (($(now_ms) > until)) && fail "no shot says '$pattern' after ${change_wait} s: $(cat "$work/check-$name.log")"
    sleep 0.1
  done
}

# advert.exe with its standard output on a terminal, as from a shell, and
# the further arguments given.
# Its input never ends: Wine's console would take the end of the
# terminal's input for the console closing, and end the program.
start_on_terminal() {
  local endless
  exec {endless}< <(exec sleep 600)
  pids+=($!)
  script -qefc "$(printf '%q ' wine "$exe" "$@")" /dev/null <&"$endless" >"$work/terminal.log" 2>&1 &
  advert_pid=$!
  pids+=("$advert_pid")
}

# advert.exe with its standard output in a file.
start_redirected() {
  wine "$exe" "$@" >"$work/stdout" 2>"$work/stderr.log" </dev/null &
  advert_pid=$!
  pids+=("$advert_pid")
}

# Takes shot $1 and sets `frame` to the frame that window_check finds in
# it, the text not shown.
frame_of() {
  shot "$1" picture-without-text || fail "shot $1 is not a frame: $(cat "$work/check-$1.log")"
  frame=$(sed -n 's/^picture without text: frame \([0-9]*\) .*/\1/p' "$work/check-$1.log")
  [[ -n $frame ]] || fail "window_check named no frame: $(cat "$work/check-$1.log")"
}

# Runs advert.exe with the arguments after $1 and $2 to its end, its
# standard output to file $1 and its standard error to file $2, and sets
# `status`. Wine's own loader now and then fails glibc's check of the loaded
# objects as a short-lived process exits (status 127, "Inconsistency detected
# by ld.so: dl-fini.c"), after the program has done its work: such a run says
# nothing of advert.exe and is made again, at most twice.
run_to_end() { run_program_to_end "$exe" "$@"; }
# The same for the Windows program $1.
run_program_to_end() {
  local program=$1 out=$2 err=$3 try
  shift 3
  for try in 1 2 3; do
    wine "$program" "$@" >"$out" 2>"$err" </dev/null
    status=$?
    ((status == 127)) && grep -q '^Inconsistency detected by ld.so: dl-fini.c' "$err" || return 0
    echo "Wine's loader failed at exit on try $try: $(cat "$err")" >>"$work/wine-exit.log"
  done
}

# Lines without the CR of CR LF, as the C runtime writes them on Windows.
without_cr() { tr -d '\r' <"$1"; }

# advert.scr with the arguments given, standard output in a file.
start_saver() {
  wine "$scr" "$@" >"$work/stdout" 2>"$work/stderr.log" </dev/null &
  advert_pid=$!
  pids+=("$advert_pid")
}

# The screen saver's setting, which the cases share through the prefix:
# removed, so that a case starts from the stock text.
forget_setting() {
  run_program_to_end reg "$work/reg.out" "$work/reg.err" delete 'HKCU\Software\advert' /f
}

# The text of control $1 of advert.scr's settings dialog (saver_resources.h).
dialog_text() {
  run_program_to_end "$saver_host" "$work/dialog-text" "$work/saver-host.err" text "$1"
  ((status == 0)) || fail "saver_host cannot read the dialog: $(cat "$work/saver-host.err")"
  without_cr "$work/dialog-text"
}

# Chooses file $1 (in the case's folder) in the settings dialog `window`:
# Browse... (Alt+B), its name typed into the file dialog, Enter.
choose_file() {
  local dialog=$window
  press_key alt+b
  for ((i = 0; i < start_wait * 10; i++)); do
    window=$(xdotool search --name "^The board's text\$" 2>>"$work/xdotool.log" | tail -n1)
    [[ -n $window ]] && break
    sleep 0.1
  done
  [[ -n $window ]] || fail "Browse... opened no file dialog"
  sleep 0.5
  xdotool windowfocus --sync "$window" 2>>"$work/xdotool.log"
  xdotool type --delay 20 "$1" 2>>"$work/xdotool.log"
  xdotool key Return 2>>"$work/xdotool.log"
  for ((i = 0; i < start_wait * 10; i++)); do
    [[ -z $(xdotool search --name "^The board's text\$" 2>/dev/null) ]] && break
    sleep 0.1
  done
  window=$dialog
  sleep 0.5
}

if [[ $case_name != prefix && $case_name != imports && $case_name != zip && ! -f $prefix/system.reg ]]; then
  fail "no Wine prefix at $prefix: the test windows_wine-prefix makes it"
fi

case $case_name in
  prefix)
    # Wine's prefix, made afresh once a run: slow the first time.
    rm -rf "$prefix"
    start=$(now_ms)
    wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $(tail -n 5 "$work/wineboot.log")"
    # Its server writes the registry out as it ends.
    end_wine
    [[ -f $prefix/system.reg ]] || fail "wineboot made no prefix"
    echo "Wine prefix made in $(($(now_ms) - start)) ms"
    # A first window, which the cases then find set up.
    start_x
    start_redirected
    find_window advert
    "$close_window" "$window" || fail "could not ask the window to close"
    wait_exit "$advert_pid"
    expect_status 0
    echo "first window shown and closed, $(($(now_ms) - start)) ms after the start"
    ;;
  picture-and-key)
    # The window shows the software PC's screen of a frame, text and all; a
    # key ends it with status 0.
    start_x
    start_on_terminal
    find_window advert
    xwininfo -id "$window" | grep -q 'Width: 640' || fail "the window's drawable area is not 640 wide"
    sleep "$settle"
    shot shot picture || fail "the window does not show a frame of the screen: $(cat "$work/check-shot.log")"
    press_key space
    wait_exit "$advert_pid"
    expect_status 0
    echo "ended with status 0, ${took_ms} ms after the key"
    ;;
  pace)
    # The bands step at 59.94 frames a second: two pictures ten seconds
    # apart are at most that many frames apart, within what the moments of
    # taking them leave open and half a second of drawing's delay (a 75 Hz
    # display's pace would be 150 frames more, an unpaced run thousands).
    # Fewer only by what a loaded machine holds the program back: the
    # Windows timer's 15.6 ms tick, rounding each frame's wait up to two
    # ticks, would make half as many.
    start_x
    start_redirected
    find_window advert
    sleep "$settle"
    t0=$(now_ms)
    frame_of first
    first=$frame
    t1=$(now_ms)
    sleep 10
    t2=$(now_ms)
    frame_of second
    second=$frame
    t3=$(now_ms)
    # From frame 220 on the frames repeat every 2,048.
    steps=$(((second - first + 2048) % 2048))
    least=$(((t2 - t1) * 5994 / 100000 * 7 / 10)) most=$(((t3 - t0) * 5994 / 100000 + 30))
    ((steps >= least && steps <= most)) ||
      fail "frames $first and $second are $steps steps apart in $((t2 - t1))-$((t3 - t0)) ms, not $least-$most"
    echo "frames $first and $second: $steps steps in $((t2 - t1))-$((t3 - t0)) ms"
    press_key Escape
    wait_exit "$advert_pid"
    expect_status 0
    ;;
  redirected)
    # Standard output in a file: the file gets the text, byte for byte, and
    # the screen shows the bands without it.
    start_x
    start_redirected
    find_window advert
    sleep "$settle"
    shot shot picture-without-text || fail "the screen is not a frame without the text: $(cat "$work/check-shot.log")"
    press_key Return
    wait_exit "$advert_pid"
    expect_status 0
    "$check" message "$work/stdout" || fail "the file does not hold the text"
    ;;
  piped)
    # Standard output a pipe: the text goes through it.
    start_x
    (wine "$exe" 2>"$work/stderr.log" </dev/null | cat >"$work/stdout") &
    pids+=($!)
    pipeline=$!
    find_window advert
    sleep 1
    press_key space
    wait_exit "$pipeline"
    expect_status 0
    "$check" message "$work/stdout" || fail "the pipe did not carry the text"
    ;;
  board-text)
    # --message: the window shows a board's own text, frame for frame the
    # headless program's with the same text; redirected, the text is the board's.
    start_x
    start_on_terminal --message "$board"
    find_window advert
    sleep "$settle"
    shot shot --message "$board" picture || fail "the window does not show the board's text: $(cat "$work/check-shot.log")"
    # Closed, not ended by a key: Wine's server would go on holding the key
    # down, its release meant for a window that is gone, and the next run
    # would not count the key's next press.
    "$close_window" "$window" || fail "could not ask the window to close"
    wait_exit "$advert_pid"
    expect_status 0
    start_redirected -message "$board"
    find_window advert
    sleep 1
    press_key space
    wait_exit "$advert_pid"
    expect_status 0
    "$check" --message "$board" message "$work/stdout" || fail "the file does not hold the board's text"
    ;;
  bad-board)
    # A board's text that the reader refuses: the same words as the Linux
    # program's (FILE:LINE:COLUMN: what is wrong), status 1, no window.
    cd "$work" || fail "no scratch folder"
    printf 'not empty\n' >first-line.txt
    printf '\nrow one\nrow\ttwo\n' >tab.txt
    printf '\n%081d\n' 0 >long.txt
    printf '\nbad \xff byte\n' >utf8.txt
    for file in first-line.txt tab.txt long.txt utf8.txt missing.txt; do
      run_to_end out.txt windows.err --message "$file"
      expect_status 1
      "$linux_advert" --message "$file" >/dev/null 2>linux.err </dev/null
      [[ -s linux.err ]] || fail "the Linux program said nothing of $file"
      [[ $(without_cr windows.err) == "$(cat linux.err)" ]] ||
        fail "$file: advert.exe says '$(without_cr windows.err)', advert says '$(cat linux.err)'"
      [[ ! -s out.txt ]] || fail "$file: something was written to standard output"
      echo "$file: $(cat linux.err)"
    done
    ;;
  help-version)
    # --help and --version on standard output, as the Linux program's
    # --version; a wrong option is a usage error with status 2.
    run_to_end "$work/version" "$work/stderr.log" --version
    expect_status 0
    "$linux_advert" --version >"$work/linux-version"
    [[ $(without_cr "$work/version") == "$(cat "$work/linux-version")" ]] ||
      fail "--version says '$(cat "$work/version")', advert says '$(cat "$work/linux-version")'"
    run_to_end "$work/help" "$work/stderr.log" --help
    expect_status 0
    grep -q '^usage: advert ' "$work/help" || fail "--help has no usage line"
    grep -q -- '--message FILE' "$work/help" || fail "--help does not describe --message"
    run_to_end "$work/stdout" "$work/usage" --bogus
    expect_status 2
    grep -q "unknown option '--bogus'" "$work/usage" || fail "the usage error says '$(cat "$work/usage")'"
    ;;
  full-screen)
    # F11 makes the window a borderless one over the whole screen, the
    # picture at scale 2 in it and the pointer hidden; F11 again gives the
    # window back; Alt+Enter does the same; neither reaches the program.
    start_x
    start_redirected
    find_window advert
    for key in F11 alt+Return; do
      press_key "$key"
      wait_for_size 1600x1200
      wait_for_pointer 1
      sleep 1
      wait_for_shot shot ' at scale 2 in a 1600x1200 window' picture-without-text
      press_key "$key"
      wait_for_size 640x480
      wait_for_pointer 0
    done
    kill -0 "$advert_pid" 2>/dev/null || fail "a full-screen key ended the program"
    press_key space
    wait_exit "$advert_pid"
    expect_status 0
    ;;
  full-screen-start)
    # --fullscreen starts so.
    start_x
    start_redirected --fullscreen
    find_window advert
    wait_for_size 1600x1200
    press_key space
    wait_exit "$advert_pid"
    expect_status 0
    ;;
  keys-left-out)
    # Keys that the BIOS keeps out of the loop's sight do not end it; the next one does.
    start_x
    start_redirected
    find_window advert
    sleep 1
    # (Alt+Tab is the window manager's.)
    for key in shift ctrl alt Caps_Lock F12 ctrl+Up ctrl+Tab; do press_key "$key"; done
    sleep 1
    kill -0 "$advert_pid" 2>/dev/null || fail "advert ended on a key the BIOS does not report"
    press_key Escape
    wait_exit "$advert_pid"
    expect_status 0
    ;;
  held-across-start)
    # Return held down as advert.exe starts and let go once its window has
    # focus: the held key's repeats store nothing, nor its release; the next
    # press ends it.
    start_x
    xdotool keydown Return 2>>"$work/xdotool.log" || fail "xdotool cannot hold a key"
    start_redirected
    find_window advert
    xdotool windowfocus --sync "$window" 2>>"$work/xdotool.log"
    sleep 1.5
    xdotool keyup Return 2>>"$work/xdotool.log"
    sleep 1
    kill -0 "$advert_pid" 2>/dev/null || fail "advert ended on a key held down before its window had focus"
    press_key Return
    wait_exit "$advert_pid"
    expect_status 0
    ;;
  close)
    # Closing the window, as a window manager asks a window to (Wine makes
    # it the WM_CLOSE of the close button), ends it with status 0.
    start_x
    start_redirected
    find_window advert
    sleep 1
    "$close_window" "$window" || fail "could not ask the window to close"
    wait_exit "$advert_pid"
    expect_status 0
    ;;
  saver-full-screen)
    # advert.scr /s: the picture over the whole screen at scale 2, the
    # pointer hidden; a second /s meanwhile ends at once, leaving the first
    # alone; a key ends it with status 0.
    start_x
    forget_setting
    xdotool mousemove 800 600 2>>"$work/xdotool.log"
    start_saver /s
    find_window advert
    wait_for_size 1600x1200
    sleep "$settle"
    wait_for_shot shot ' at scale 2 in a 1600x1200 window' picture
    "$pointer_shown" >"$work/pointer" 2>>"$work/xdotool.log"
    (($? == 1)) || fail "the pointer shows over the screen saver: $(cat "$work/pointer")"
    first=$advert_pid
    run_program_to_end "$scr" "$work/second.out" "$work/second.err" /s
    expect_status 0
    kill -0 "$first" 2>/dev/null || fail "a second /s ended the first"
    echo "a second /s ended at once, the first runs on"
    advert_pid=$first
    press_key space
    wait_exit "$advert_pid"
    expect_status 0
    echo "ended with status 0, ${took_ms} ms after the key"
    ;;
  saver-pointer)
    # Moves of a pixel or two do not end advert.scr /s; one of many does,
    # and so does a click.
    start_x
    forget_setting
    xdotool mousemove 800 600 2>>"$work/xdotool.log"
    start_saver /s
    find_window advert
    sleep 1
    for move in "1 0" "0 1" "1 1" "-2 -1" "0 -2" "2 2"; do
      # shellcheck disable=SC2086 # the two numbers, apart
      xdotool mousemove_relative -- $move 2>>"$work/xdotool.log"
      sleep 0.3
    done
    sleep 1
    kill -0 "$advert_pid" 2>/dev/null || fail "a move of a pixel or two ended the screen saver"
    xdotool mousemove_relative 40 30 2>>"$work/xdotool.log"
    wait_exit "$advert_pid"
    expect_status 0
    echo "moves of 1-2 pixels left it running; one of 40x30 ended it, ${took_ms} ms later"
    xdotool mousemove 800 600 2>>"$work/xdotool.log"
    start_saver /s
    find_window advert
    sleep 1
    xdotool click 1 2>>"$work/xdotool.log"
    wait_exit "$advert_pid"
    expect_status 0
    echo "a click ended it, ${took_ms} ms later"
    ;;
  saver-preview)
    # advert.scr /p HWND, as the settings dialog of Windows starts it: the
    # picture in the window that saver_host made, scaled down smoothly to
    # fit, then at scale 1 and smaller again as the window is resized; it
    # ends when the window is destroyed.
    start_x
    forget_setting
    mkfifo "$work/commands"
    exec {commands}<>"$work/commands"
    wine "$saver_host" preview 320 240 <&"$commands" >"$work/host.out" 2>"$work/host.log" &
    host_pid=$!
    pids+=("$host_pid")
    find_window 'advert preview'
    advert_pid=$host_pid
    wait_for_shot shot 'scaled to 320x240 at (0, 0)' smooth
    cat "$work/check-shot.log"
    for size in "700 500 picture at scale 1 in a 700x500 window" "200 150 smooth scaled to 200x150 at (0, 0)"; do
      read -r width height kind pattern <<<"$size"
      echo "size $width $height" >&"$commands"
      wait_for_shot shot "$pattern" "$kind"
      cat "$work/check-shot.log"
    done
    echo destroy >&"$commands"
    wait_exit "$host_pid"
    expect_status 0
    grep -q '^ended with status 0, ' "$work/host.out" || fail "advert.scr did not end with its window: $(cat "$work/host.out")"
    tr -d '\r' <"$work/host.out" | tail -n1
    ;;
  saver-settings)
    # advert.scr /c: the settings dialog. Cancel closes it, storing
    # nothing; a file that the reader refuses shows its refusal (the Linux
    # program's words after the file's name) and is not kept; a board's
    # text file (its name not ASCII) chosen and OK stores it, and /s shows
    # it; "Use the stock text" and OK remove it again.
    start_x
    forget_setting
    cd "$work" || fail "no scratch folder"
    printf '\nrow one\nrow\ttwo\n' >tab.txt
    cp "$board" böard.txt
    start_saver /c
    find_window 'advert screen saver'
    [[ $(dialog_text 101) == '(the stock text)' ]] || fail "the dialog starts with '$(dialog_text 101)'"
    press_key Escape
    wait_exit "$advert_pid"
    expect_status 0
    run_program_to_end "$saver_host" stored.txt saver-host.err stored
    ((status == 1)) || fail "Cancel stored $(cat stored.txt)"
    echo "Cancel closed the dialog and stored nothing"

    start_saver /c
    find_window 'advert screen saver'
    choose_file tab.txt
    "$linux_advert" --message tab.txt >/dev/null 2>linux.err </dev/null
    refusal=$(dialog_text 104 | head -n1)
    [[ $refusal == *'\tab.txt'"$(sed -n '1s/^tab.txt//p' linux.err)" ]] ||
      fail "the dialog says '$refusal', advert says '$(head -n1 linux.err)'"
    [[ $(dialog_text 101) == '(the stock text)' ]] || fail "the refused file was taken: '$(dialog_text 101)'"
    echo "refused in the dialog: $refusal"
    choose_file böard.txt
    chosen=$(dialog_text 101)
    expected=$(winepath -w "$work/böard.txt" 2>/dev/null)
    [[ $chosen == "$expected" ]] || fail "the dialog shows '$chosen', not '$expected'"
    [[ -z $(dialog_text 104) ]] || fail "a refusal stays shown: $(dialog_text 104)"
    press_key Return
    wait_exit "$advert_pid"
    expect_status 0
    run_program_to_end "$saver_host" stored.txt saver-host.err stored
    ((status == 0)) || fail "OK stored nothing"
    [[ $(without_cr stored.txt) == "$expected" ]] || fail "OK stored '$(without_cr stored.txt)', not '$expected'"
    echo "stored: $(without_cr stored.txt)"

    xdotool mousemove 800 600 2>>"$work/xdotool.log"
    start_saver /s
    find_window advert
    sleep "$settle"
    wait_for_shot shot ' at scale 2 in a 1600x1200 window' --message "$board" picture
    press_key space
    wait_exit "$advert_pid"
    expect_status 0
    echo "/s shows the board's text"

    start_saver /c:0
    find_window 'advert screen saver'
    [[ $(dialog_text 101) == "$expected" ]] || fail "the dialog starts with '$(dialog_text 101)', not the stored file"
    press_key alt+s
    sleep 0.5
    [[ $(dialog_text 101) == '(the stock text)' ]] || fail "Use the stock text left '$(dialog_text 101)'"
    press_key Return
    wait_exit "$advert_pid"
    expect_status 0
    run_program_to_end "$saver_host" stored.txt saver-host.err stored
    ((status == 1)) || fail "the stock text left $(cat stored.txt) stored"
    echo "the stock text chosen: nothing stored"
    ;;
  saver-unreadable)
    # A stored file that can no longer be read: /s shows the stock text,
    # without a word.
    start_x
    run_program_to_end reg "$work/reg.out" "$work/reg.err" add 'HKCU\Software\advert' /v BoardTextFile /d 'Z:\nowhere\board.txt' /f
    run_program_to_end "$saver_host" "$work/stored.txt" "$work/saver-host.err" stored
    ((status == 0)) || fail "reg add stored nothing: $(cat "$work/reg.err")"
    xdotool mousemove 800 600 2>>"$work/xdotool.log"
    start_saver /s
    find_window advert
    sleep "$settle"
    wait_for_shot shot ' at scale 2 in a 1600x1200 window' picture
    press_key space
    wait_exit "$advert_pid"
    expect_status 0
    forget_setting
    [[ -z $(xdotool search --name '^advert$' 2>/dev/null) ]] || fail "a window was left"
    echo "the stock text shown in place of $(without_cr "$work/stored.txt")"
    ;;
  zip)
    # The archive that a Windows user downloads: the programs as built, the
    # texts in CR LF, at most 2 MiB.
    need_tools unzip
    zips=("$windows"/advert-*-windows-x86_64.zip)
    [[ ${#zips[@]} -eq 1 && -f ${zips[0]} ]] || fail "no one archive in $windows: ${zips[*]}"
    zip_file=${zips[0]}
    size=$(stat -c %s "$zip_file")
    ((size <= 2 * 1024 * 1024)) || fail "$(basename "$zip_file") is $size bytes, more than 2 MiB"
    unzip -Z1 "$zip_file" | sort >"$work/listed"
    printf '%s\n' ADVERT.COM LICENSE.txt README.txt advert.exe advert.scr | sort >"$work/expected"
    diff "$work/expected" "$work/listed" >"$work/diff.log" || fail "the archive holds: $(tr '\n' ' ' <"$work/listed")"
    mkdir "$work/unpacked"
    unzip -q "$zip_file" -d "$work/unpacked" || fail "unzip cannot unpack it"
    for program in advert.exe advert.scr ADVERT.COM; do
      cmp -s "$work/unpacked/$program" "$windows/$program" || fail "its $program is not the build's"
    done
    for text in README.txt LICENSE.txt; do
      [[ -s $work/unpacked/$text ]] || fail "its $text is empty"
      lines=$(wc -l <"$work/unpacked/$text")
      crlf=$(grep -c $'\r$' "$work/unpacked/$text")
      [[ $lines -eq $crlf ]] || fail "$text: $crlf of its $lines lines end in CR LF"
    done
    for program in advert.exe advert.scr; do
      grep -q "$program" "$work/unpacked/README.txt" || fail "README.txt does not name $program"
    done
    grep -q 'Install' "$work/unpacked/README.txt" || fail "README.txt does not say how to install the screen saver"
    cmp -s <(tr -d '\r' <"$work/unpacked/LICENSE.txt") "$(dirname "${BASH_SOURCE[0]}")/../../LICENSE" ||
      fail "LICENSE.txt is not the licence"
    echo "$(basename "$zip_file"): $size bytes, $(tr '\n' ' ' <"$work/listed")"
    ;;
  imports)
    # Static programs: nothing but Windows' own DLLs. ADVAPI32's random
    # numbers seed the stack protector's guard, and the screen saver keeps
    # its setting in the registry through it; COMDLG32 is the screen
    # saver's file dialog.
    need_tools x86_64-w64-mingw32-objdump
    for program in "$exe" "$scr"; do
      x86_64-w64-mingw32-objdump -p "$program" >"$work/headers" || fail "objdump cannot read $program"
      dlls=$(sed -n 's/^\tDLL Name: //p' "$work/headers" | tr '[:lower:]' '[:upper:]' | sort | tr '\n' ' ')
      allowed=' KERNEL32.DLL USER32.DLL GDI32.DLL MSVCRT.DLL ADVAPI32.DLL '
      [[ $program == "$scr" ]] && allowed+='COMDLG32.DLL '
      for dll in $dlls; do
        [[ $allowed == *" $dll "* ]] || fail "$(basename "$program") needs $dll"
      done
      echo "$(basename "$program"): $dlls"
    done
    ;;
  *)
    fail "no such case"
    ;;
esac
echo "PASS ($case_name)"
