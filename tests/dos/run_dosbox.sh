#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs ADVERT.COM in DOSBox on a virtual X server and checks it.
#
#   run_dosbox.sh picture    ADVERT.COM DOS_CHECK WORK_DIR
#     a screenshot after some seconds shows one true frame of the bands and
#     the message; a keystroke then ends the program and DOSBox with it
#   run_dosbox.sh redirected ADVERT.COM DOS_CHECK WORK_DIR
#     ADVERT.COM > MSG.TXT writes exactly the message and shows the bands
#     alone; a keystroke ends it
#   run_dosbox.sh picture BOARD.COM DOS_CHECK WORK_DIR ROWS.txt
#     the same picture check for a program with a board's text, ROWS.txt
#     the text as advert-export --message reads it
#
# WORK_DIR is emptied and receives the DOS drive, the logs and the
# screenshots. Exits 0 when the checks pass, 1 when they fail, 77 when
# DOSBox or the X tools are not installed.
set -euo pipefail

if (($# != 4 && $# != 5)); then
  echo "usage: $0 picture|redirected ADVERT.COM DOS_CHECK WORK_DIR [ROWS.txt]" >&2
  exit 2
fi
check=$1 com=$2 checker=$3 work=$4 rows=${5:-}
case $check in picture | redirected) ;; *) echo "unknown check: $check" >&2; exit 2 ;; esac
[[ -n $work && $work != / ]] || { echo "no work directory" >&2; exit 2; }

for tool in dosbox Xvfb xdpyinfo xdotool xwd; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (Debian packages dosbox, xvfb, xdotool, x11-apps, x11-utils)"
    exit 77
  fi
done

# Emulated instructions per millisecond. The passes of one frame take about
# 66,000 instructions; at this speed they end within the vertical blank, so
# that every displayed frame is a whole one (at DOSBox's default of 3,000 most
# screenshots catch a frame half drawn). A fixed count keeps emulated timing
# independent of the host: a slow host only makes the whole machine slower.
cycles=${ADVERT_DOSBOX_CYCLES:-fixed 150000}
# Emulated frames come at 60 Hz; from frame 220 on the bands have their
# steady shapes, which the check compares with the animation's frames.
settle_seconds=${ADVERT_DOSBOX_SETTLE:-8}
timeout_seconds=20

rm -rf "$work"
mkdir -p "$work/drive"
cp "$com" "$work/drive/ADVERT.COM"

# shellcheck source=scripts/lib/xvfb.bash
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xvfb.bash"
# shellcheck source=scripts/lib/dosbox.bash
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/dosbox.bash"
xvfb_pid='' dosbox_pid=''
cleanup() {
  [[ -n $dosbox_pid ]] && kill "$dosbox_pid" 2>/dev/null && wait "$dosbox_pid" 2>/dev/null
  xvfb_stop
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
  echo "FAILED: $*" >&2
  if [[ -s $work/dosbox.log ]]; then
    echo "--- DOSBox output:" >&2
    tail -n 20 "$work/dosbox.log" >&2
  fi
  exit 1
}

xvfb_start 800x600x24 "$work" "$timeout_seconds" || fail "no X server"

if [[ $check == picture ]]; then
  command='ADVERT.COM'
else
  command='ADVERT.COM > MSG.TXT'
fi

# The picture 1:1 and unscaled, in a plain window; no sound devices.
cat >"$work/dosbox.conf" <<EOF
[sdl]
fullscreen=false
output=surface
windowresolution=original
autolock=false
usescancodes=false
waitonerror=false
[dosbox]
machine=svga_s3
memsize=4
[render]
frameskip=0
aspect=false
scaler=none
[cpu]
core=normal
cycles=$cycles
$(dosbox_without_sound)
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
[dos]
keyboardlayout=none
[autoexec]
mount c "$work/drive"
c:
$command
exit
EOF

HOME="$work" SDL_AUDIODRIVER=dummy dosbox -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1 &
dosbox_pid=$!

window=$(timeout "$timeout_seconds" xdotool search --sync --onlyvisible --class dosbox | tail -n 1) ||
  fail "no DOSBox window appeared"

sleep "$settle_seconds"
kill -0 "$dosbox_pid" 2>/dev/null || fail "DOSBox ended before a key was pressed"

status=0
timeout "$timeout_seconds" xwd -silent -id "$window" -out "$work/screen.xwd" || fail "xwd could not take the screenshot"
if [[ $check == picture ]]; then
  "$checker" picture "$work/screen.xwd" "$work/screen.png" ${rows:+"$rows"} || status=1
else
  "$checker" bands "$work/screen.xwd" "$work/screen.png" || status=1
fi

# Any keystroke ends the program; autoexec then leaves DOSBox.
timeout "$timeout_seconds" xdotool windowfocus --sync "$window" key space || fail "xdotool could not type a key"
for ((i = 0; i < 10 * timeout_seconds; i++)); do
  kill -0 "$dosbox_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$dosbox_pid" 2>/dev/null; then
  echo "FAILED: DOSBox is still running ${timeout_seconds}s after the keystroke" >&2
  status=1
else
  wait "$dosbox_pid" || true
  dosbox_pid=
  echo "a keystroke ended the program and DOSBox"
fi

if [[ $check == redirected ]]; then
  if [[ -f $work/drive/MSG.TXT ]]; then
    "$checker" message "$work/drive/MSG.TXT" || status=1
  else
    echo "FAILED: MSG.TXT was not written" >&2
    status=1
  fi
fi

exit "$status"
