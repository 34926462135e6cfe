#!/usr/bin/env bash
# Launch times of the game headless: from the program's start to the splash's first frame, and
# to the play scene's first frame less the splash's fixed wait (the time it holds the ready play
# scene back). RUNS cold starts (a fresh data folder: a first start) and RUNS warm ones (the
# same folder again: settings and a saved game to restore); each run's figures, then medians.
#   tools/launch.sh [RUNS]       default 7
# LAUNCH_SIZE (default 540x960) is the frame. Builds what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
size=${LAUNCH_SIZE:-540x960}
source tools/built.sh release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One start: "SPLASH PLAY" in ms, PLAY less the splash's wait.
start() {
  "$program" --headless --seconds 3.5 --size "$size" --data "$1" 2>/dev/null | sed -nE \
    -e 's/^crumbvale: first frame ([0-9]+) ms.*/splash \1/p' \
    -e "s/^crumbvale: the play scene's first frame [0-9]+ ms after the program started, ([0-9]+) ms less.*/play \1/p" |
    awk '{ v[$1] = $2 } END { print v["splash"], v["play"] }'
}
median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
echo "launch: $runs cold and $runs warm starts at $size headless"
: >"$work/cold"
: >"$work/warm"
for i in $(seq "$runs"); do
  folder="$work/data-$i"
  cold=$(start "$folder")
  warm=$(start "$folder")
  echo "$cold" >>"$work/cold"
  echo "$warm" >>"$work/warm"
  echo "  run $i: cold: splash ${cold% *} ms, play ${cold#* } ms; warm: splash ${warm% *} ms, play ${warm#* } ms"
done
for kind in cold warm; do
  splash=$(cut -d' ' -f1 "$work/$kind" | median)
  play=$(cut -d' ' -f2 "$work/$kind" | median)
  echo "launch, $kind (median of $runs): the splash's first frame ${splash} ms; the play scene's first frame ${play} ms less the splash's fixed wait (goal 400 ms)"
done
