#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the 34-second loop with advert-export in each format a few times
# and reports the best time, the peak resident memory, the cores it had and
# the file's size, next to the goals; for the videos also their PSNR in RGB
# against the stills. With a second exporter (another build, say the one
# before a change), the two videos are also written by each in turn and the
# times and peaks compared run by run.
# usage: bench/loop_export.sh [path/to/advert-export] [runs] [path/to/other/advert-export]
# The PSNR needs Debian's ffmpeg (a reader independent of the exporter,
# scripts/packages/test.txt); the peaks GNU time (/usr/bin/time, package
# time); the two-core run taskset (util-linux).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exporter=${1:-$root/build/release/advert-export}
runs=${2:-3}
other=${3:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mib() { printf '%d.%02d MiB' $(($1 / 1048576)) $(($1 % 1048576 * 100 / 1048576)); }
seconds() { printf '%d.%03d s' $(($1 / 1000)) $(($1 % 1000)); }
# ratio A B: A / B with two decimals.
ratio() { printf '%d.%02d' $(($1 / $2)) $(($1 * 100 / $2 % 100)); }

# run EXPORTER FILE [ARGS...]: writes the loop to FILE in the scratch folder,
# run through the words in the array pin (if any), and sets ms (the time it
# took) and kib (its peak resident memory).
pin=()
run() {
  local program=$1 file=$2
  shift 2
  local start end
  start=$(date +%s%N)
  "${pin[@]}" /usr/bin/time -f %M -o "$scratch/peak" "$program" --loop "$@" -o "$scratch/$file" 2>/dev/null
  end=$(date +%s%N)
  ms=$(((end - start) / 1000000))
  kib=$(tail -1 "$scratch/peak")
}

# measure LABEL CORES FILE GOAL-TEXT [ARGS...]: the best time and the highest
# peak of `runs` runs on the first CORES cores (all of them when CORES is "all").
measure() {
  local label=$1 cores=$2 file=$3 goal=$4
  shift 4
  pin=()
  [[ $cores != all ]] && pin=(taskset -c "0-$((cores - 1))")
  local best='' peak=0 round
  for ((round = 1; round <= runs; ++round)); do
    run "$exporter" "$file" "$@"
    [[ -z $best || $ms -lt $best ]] && best=$ms
    ((kib > peak)) && peak=$kib
  done
  pin=()
  local bytes
  bytes=$(stat -c %s "$scratch/$file")
  [[ $cores == all ]] && cores=$(nproc)
  printf '%-34s %2s cores  %10s  peak %10s  %10d bytes = %s  (%s)\n' "$label" "$cores" "$(seconds "$best")" \
    "$(mib $((peak * 1024)))" "$bytes" "$(mib "$bytes")" "$goal"
}

echo "$(nproc) cores, best time and highest peak of $runs runs"
measure "GIF" 1 loop.gif "goal: at most 5 s, 2 MiB"
measure "GIF --scale 2" 1 loop@2x.gif "" --scale 2
measure "WebP, lossless" all loop.webp "smaller than the GIF"
measure "H.264 --scale 2" all loop.mp4 "goal: at most 10 s on 8+ cores, 8 MiB at 38 dB, peak 256 MiB"
measure "H.264 --scale 2" 2 loop.mp4 "goal: under 34 s on two cores"
measure "H.264 --scale 1" all loop@1x.mp4 "" --scale 1
measure "VP9 --scale 2" all loop.webm "goal: at most 3 times the H.264's time, peak 256 MiB"
measure "FFV1 --scale 2, lossless" all loop.mkv "the stills' pixels" --lossless
measure "H.264 RGB --scale 2, lossless" all loop-lossless.mp4 "the stills' pixels" --lossless

# VP9 against H.264 on the same machine at the same time: a run of each in
# turn, so that a load that comes and goes falls on both alike; with another
# exporter, its run of each file just before this one's.
ratios=() mp4_best='' webm_best=''
for ((round = 1; round <= runs; ++round)); do
  for file in loop.mp4 loop.webm; do
    if [[ -n $other ]]; then
      run "$other" "other-$file"
      other_ms=$ms other_kib=$kib
    fi
    run "$exporter" "turn-$file"
    if [[ -n $other ]]; then
      echo "$file run $round: $(seconds "$ms"), peak $(mib $((kib * 1024))); the other exporter" \
        "$(seconds "$other_ms"), peak $(mib $((other_kib * 1024))): time $(ratio "$ms" "$other_ms") of its" \
        "(goal: at most 1.10), peak $(ratio "$kib" "$other_kib") of its"
    fi
    if [[ $file == loop.mp4 ]]; then
      mp4_ms=$ms
      [[ -z $mp4_best || $ms -lt $mp4_best ]] && mp4_best=$ms
    else
      [[ -z $webm_best || $ms -lt $webm_best ]] && webm_best=$ms
      ratios+=("$(ratio "$ms" "$mp4_ms")")
    fi
  done
done
echo "VP9 and H.264 in turn, $runs runs: best $(seconds "$webm_best") and $(seconds "$mp4_best");" \
  "VP9/H.264 each run: ${ratios[*]} (goal: at most 3)"

gif=$(stat -c %s "$scratch/loop.gif")
webp=$(stat -c %s "$scratch/loop.webp")
echo "WebP is $(((gif - webp) * 100 / gif))% smaller than the GIF"

if command -v ffmpeg >/dev/null; then
  # PSNR in RGB of every frame against the lossless FFV1 (equal to the stills,
  # as the tests check): each chroma sample as the 2 x 2 pixels it stands
  # for, and interpolated as most players do. The frames are paired by their
  # numbers: Matroska rounds times to the millisecond, MP4 does not.
  number="settb=1/60000,setpts=N*1001"
  for chroma in neighbor bilinear; do
    convert="scale=flags=$chroma+accurate_rnd+full_chroma_int:in_color_matrix=bt709:in_range=tv"
    convert+=":in_h_chr_pos=128:in_v_chr_pos=128,format=rgb24"
    files=(loop.mp4 loop.webm)
    [[ -n $other ]] && files+=(other-loop.mp4 other-loop.webm)
    for file in "${files[@]}"; do
      psnr=$(ffmpeg -nostdin -hide_banner -i "$scratch/$file" -i "$scratch/loop.mkv" \
        -lavfi "[0:v]$number,${convert}[a];[1:v]$number,format=rgb24[b];[a][b]psnr" -f null - 2>&1 |
        grep -o 'average:[0-9.inf]*' | tail -1)
      label=$file
      [[ $file == other-* ]] && label="${file#other-} (the other exporter)"
      echo "$label PSNR ($chroma chroma): ${psnr#average:} dB (goal for the H.264: at least 38 dB)"
    done
  done
fi
