# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# DOSBox settings shared by the DOS tests and the benchmarks; sourced.

# Prints the configuration sections that leave out every sound device: a
# program under test or measure in an X server has no one to hear it, and
# DOSBox's mixer thread would add its own work to what is measured.
dosbox_without_sound() {
  cat <<'SECTIONS'
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
SECTIONS
}
