#!/usr/bin/env bash
# The soak: the bot plays N whole games headless at a small frame; memory (resident and peak)
# and the number of live nodes after game 50 and after the last, and whether they stayed flat:
# under 5 % growth from the mean over the window of games after game 50 to the mean over the
# last window (50 games each, or a quarter of a shorter run). Single games differ with their
# boards, so means are compared, not two games.
#   tools/soak.sh [GAMES]          release build, default 1000 games
#   tools/soak.sh --asan [GAMES]   the AddressSanitizer build with leak detection, default 100
# SOAK_SEED (default 1) seeds the run; SOAK_SIZE (default 32x57) is the frame; SOAK_LOG keeps
# the whole output (default /tmp/crumbvale-soak.log). Builds what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
variant=release
if [ "${1:-}" = "--asan" ]; then
  variant=asan
  shift
fi
games=${1:-$([ "$variant" = asan ] && echo 100 || echo 1000)}
seed=${SOAK_SEED:-1}
size=${SOAK_SIZE:-32x57}
log=${SOAK_LOG:-/tmp/crumbvale-soak-$variant.log}
source tools/built.sh "$variant"
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
echo "soak: $games games, seed $seed, $size, $variant build; log in $log"
start=$(date +%s)
set +e
"$program" --autoplay "$games" --seed "$seed" --size "$size" >"$log" 2>&1
status=$?
set -e
took=$(( $(date +%s) - start ))
# game N: score S, drops D, lines L, best B (rss R MB, peak P MB, K nodes)
figures() { grep -E "^game $1: " "$log" | sed -E 's/.*\(rss ([0-9.]+) MB, peak ([0-9.]+) MB, ([0-9]+) nodes\).*/\1 \2 \3/'; }
first=50
[ "$games" -lt 50 ] && first=1
read -r rss1 peak1 nodes1 <<<"$(figures $first)" || true
read -r rssN peakN nodesN <<<"$(figures "$games")" || true
played=$(grep -cE '^game [0-9]+: ' "$log" || true)
echo "soak: $played of $games games in ${took} s, exit $status"
grep -E '^autoplay: ' "$log" || true
if [ -n "${rss1:-}" ] && [ -n "${rssN:-}" ]; then
  echo "after game $first: rss ${rss1} MB, peak ${peak1} MB, ${nodes1} live nodes"
  echo "after game $games: rss ${rssN} MB, peak ${peakN} MB, ${nodesN} live nodes"
  grep -E '^game [0-9]+: .*nodes\)' "$log" |
    sed -E 's/^game ([0-9]+): .*\(rss ([0-9.]+) MB, peak [0-9.]+ MB, ([0-9]+) nodes\).*/\1 \2 \3/' |
    awk -v first="$first" -v games="$games" '
      { n[$1] = $3; r[$1] = $2 }
      END {
        w = 50; if (games - first < 4 * w) w = int((games - first + 1) / 4); if (w < 1) w = 1
        for (i = first; i < first + w; ++i) { ra += r[i]; na += n[i] }
        for (i = games - w + 1; i <= games; ++i) { rb += r[i]; nb += n[i] }
        ra /= w; na /= w; rb /= w; nb /= w
        g = (rb - ra) / ra * 100; h = (nb - na) / na * 100
        printf "means over %d games: games %d-%d rss %.1f MB, %.1f live nodes; games %d-%d rss %.1f MB, %.1f live nodes\n",
               w, first, first + w - 1, ra, na, games - w + 1, games, rb, nb
        printf "growth between the windows: rss %+.1f %%, live nodes %+.1f %% (%s)\n", g, h,
               (g < 5 && h < 5) ? "flat" : "GROWING"
        exit (g < 5 && h < 5) ? 0 : 3 }' || { [ "$status" = 0 ] && status=3; }
fi
if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log"; then
  echo "soak: the sanitizer reported:"
  grep -E -A12 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log" | head -60
  status=4
elif [ "$variant" = asan ]; then
  echo "soak: no leak and no error reported by AddressSanitizer"
fi
grep -E 'autoplay fault' "$log" || true
exit "$status"
