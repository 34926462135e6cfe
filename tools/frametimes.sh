#!/usr/bin/env bash
# Frame times over a bot game: the bot plays from the first start (tutorial, play, game over,
# continue) headless until DROPS pieces have been dropped, every frame timed phase by phase
# (crumbvale --frame-log). Prints the median, P99 and worst frame, each phase's median and P99,
# and every frame over 16.7 ms with the phase that took the time and what else happened in it
# (a scene switch, nodes made, the saved game written).
#   tools/frametimes.sh [DROPS]      default 1000 drops
# FRAMES_SEED (default 1) seeds the run; FRAMES_SIZE (default 540x960) is the frame; FRAMES_LOG
# keeps the per-frame CSV (default /tmp/crumbvale-frames.csv). Builds what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
drops=${1:-1000}
seed=${FRAMES_SEED:-1}
size=${FRAMES_SIZE:-540x960}
csv=${FRAMES_LOG:-/tmp/crumbvale-frames.csv}
source tools/built.sh release
echo "frametimes: $drops drops, seed $seed, $size headless; frames in $csv"
"$program" --autoplay 1000000 --drops "$drops" --seed "$seed" --size "$size" \
  --frame-log "$csv" | grep -E '^autoplay: ' || true
exec python3 - "$csv" <<'PY'
import csv
import sys

BUDGET = 1000.0 / 60  # a frame of a 60 Hz screen, in ms
PHASES = ["update", "visit", "batch", "gl", "swap"]


def percentile(values, p):
    s = sorted(values)
    if not s:
        return 0.0
    k = (len(s) - 1) * p / 100.0
    lo = int(k)
    hi = min(lo + 1, len(s) - 1)
    return s[lo] + (s[hi] - s[lo]) * (k - lo)


def cause(row):
    # The phase that took the most, what else happened in the frame (kinds, to group by), and
    # the same with figures.
    parts = {p: float(row[p + "_ms"]) for p in PHASES}
    parts["between"] = float(row["between_ms"])
    top = max(parts, key=parts.get)
    kinds, notes = [], []
    if row["scene_switch"] == "1":
        kinds.append("scene switch")
        notes.append("scene switch")
    if int(row["nodes_made"]) >= 20:
        kinds.append("nodes made")
        notes.append("%s nodes made" % row["nodes_made"])
    if row["save"] == "1":
        kinds.append("save")
        notes.append("save")
    if row["uploads"] != "0":
        kinds.append("texture upload")
        notes.append("%s texture uploads, %.1f ms" % (row["uploads"], float(row["upload_ms"])))
    if row["target_binds"] != "0":
        kinds.append("render texture")
        notes.append("drawn into a render texture %s times" % row["target_binds"])
    if row["pixel_reads"] != "0":
        kinds.append("pixels read back")
        notes.append("pixels read back")
    return top, kinds, notes


rows = list(csv.DictReader(open(sys.argv[1])))
if not rows:
    sys.exit("frametimes: no frame in the log")
wall = [float(r["wall_ms"]) for r in rows]
print("frames: %d over %s drops" % (len(rows), rows[-1]["drops"]))
print("frame (update to swap): median %.2f ms, P99 %.2f ms, worst %.2f ms (frame %s)"
      % (percentile(wall, 50), percentile(wall, 99), max(wall),
         rows[wall.index(max(wall))]["frame"]))
step = [float(r["wall_ms"]) + float(r["between_ms"]) for r in rows]
print("frame to frame (with the touches and the bot between frames): median %.2f ms, "
      "P99 %.2f ms, worst %.2f ms" % (percentile(step, 50), percentile(step, 99), max(step)))
engine = [float(r["engine_cpu_ms"]) for r in rows]
print("engine CPU per frame (GL calls left out): median %.3f ms, P99 %.3f ms, worst %.3f ms"
      % (percentile(engine, 50), percentile(engine, 99), max(engine)))
for p in PHASES + ["between"]:
    v = [float(r[p + "_ms"]) for r in rows]
    print("  %-8s median %7.3f ms  P99 %7.3f ms  worst %7.3f ms"
          % (p, percentile(v, 50), percentile(v, 99), max(v)))
slow = [r for r in rows if float(r["wall_ms"]) + float(r["between_ms"]) > BUDGET]
print("frames over %.1f ms: %d (%.1f %%)" % (BUDGET, len(slow), 100.0 * len(slow) / len(rows)))
by_cause = {}
for r in slow:
    top, kinds, _ = cause(r)
    key = top + (" (" + ", ".join(kinds) + ")" if kinds else "")
    by_cause[key] = by_cause.get(key, 0) + 1
for key, n in sorted(by_cause.items(), key=lambda kv: -kv[1]):
    print("  %5d  most time in %s" % (n, key))
worst = sorted(slow, key=lambda r: -(float(r["wall_ms"]) + float(r["between_ms"])))[:10]
if worst:
    print("the slowest frames:")
for r in worst:
    top, _, notes = cause(r)
    print("  frame %6s (drop %4s): %.2f ms: %s; %s%s"
          % (r["frame"], r["drops"], float(r["wall_ms"]) + float(r["between_ms"]),
             ", ".join("%s %.2f" % (p, float(r[p + "_ms"])) for p in PHASES + ["between"]),
             "most in " + top, (" (" + ", ".join(notes) + ")") if notes else ""))
PY
