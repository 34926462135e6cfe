#!/usr/bin/env bash
# Peak memory over a long bot run: the bot plays headless for SECONDS of wall time from a first
# start on, while its resident memory is read every second: all of it (VmRSS, and the peak the
# kernel kept, VmHWM), and apart the anonymous pages (the heap: the game, the engine, decoded
# pictures, the GL driver's buffers), the file pages (code and data of the program and its
# libraries, the GL driver's among them) and shared memory. At the end it names the mappings
# that hold the most, then stops the bot politely (it writes its records on the way out).
#   tools/memory.sh [SECONDS]       default 600 (ten minutes)
# MEMORY_SEED (default 1) seeds the run; MEMORY_SIZE (default 540x960) is the frame; MEMORY_LOG
# keeps the bot's output (default /tmp/crumbvale-memory.log). MEMORY_WINDOW=1 has the bot play in a
# window on $DISPLAY at a person's speed instead. Builds what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
seed=${MEMORY_SEED:-1}
size=${MEMORY_SIZE:-540x960}
log=${MEMORY_LOG:-/tmp/crumbvale-memory.log}
where=(--headless)
[ -z "${MEMORY_WINDOW:-}" ] || where=(--window)
source tools/built.sh release
if [ -n "${MEMORY_WINDOW:-}" ]; then
  [ -n "${DISPLAY:-}" ] || { echo "memory: MEMORY_WINDOW needs a display (DISPLAY)" >&2; exit 1; }
  unset SDL_VIDEODRIVER
fi
echo "memory: the bot for $seconds s, seed $seed, $size ${where[0]#--}; its output in $log"
"$program" --autoplay 1000000 --seed "$seed" --size "$size" "${where[@]}" >"$log" 2>&1 &
bot=$!
exec python3 - "$bot" "$seconds" "$log" <<'PY'
import os
import signal
import sys
import time

pid, seconds, log = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
FIELDS = ["VmRSS", "VmHWM", "RssAnon", "RssFile", "RssShmem"]


def status():
    values = {}
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                key, _, rest = line.partition(":")
                if key in FIELDS:
                    values[key] = int(rest.split()[0])  # kB
    except OSError:
        return None
    return values


def mappings():
    # Resident kB by what is mapped: a file's path, or the kind of anonymous memory.
    held = {}
    name = None
    try:
        with open("/proc/%d/smaps" % pid) as f:
            for line in f:
                parts = line.split()
                if "-" in parts[0] and len(parts) >= 5 and not parts[0].endswith(":"):
                    name = parts[5] if len(parts) >= 6 else "[anonymous]"
                elif parts[0] == "Rss:" and name is not None:
                    held[name] = held.get(name, 0) + int(parts[1])
    except OSError:
        return {}
    return held


peak = {}
samples = 0
series = []  # (seconds since the start, VmRSS kB)
start = time.time()
top = {}
while time.time() - start < seconds:
    s = status()
    if s is None:
        print("memory: the bot ended after %.0f s; see %s" % (time.time() - start, log))
        break
    samples += 1
    series.append((time.time() - start, s.get("VmRSS", 0)))
    for k, v in s.items():
        peak[k] = max(peak.get(k, 0), v)
    if s.get("VmRSS", 0) >= peak.get("VmRSS", 0):
        top = mappings() or top  # what is held at the peak
    time.sleep(1)
last = status()
os.kill(pid, signal.SIGTERM)
try:
    os.waitpid(pid, 0)
except ChildProcessError:
    pass

mb = lambda kb: kb / 1024.0
print("memory: %d samples over %.0f s" % (samples, time.time() - start))
if last:
    print("at the end: rss %.1f MB (anon %.1f, file %.1f, shmem %.1f)"
          % (mb(last["VmRSS"]), mb(last["RssAnon"]), mb(last["RssFile"]), mb(last["RssShmem"])))
print("peak rss %.1f MB (the kernel's high-water mark; goal 80 MB); peaks apart: anon %.1f MB, "
      "file %.1f MB, shmem %.1f MB"
      % (mb(peak.get("VmHWM", 0)), mb(peak.get("RssAnon", 0)), mb(peak.get("RssFile", 0)),
         mb(peak.get("RssShmem", 0))))
later = [kb for t, kb in series if t >= 60]
if later:
    # Flat after the first minute: what it held at one minute against the most after it.
    print("after the first minute: rss %.1f MB at 60 s, at most %.1f MB after, %.1f MB at the end"
          % (mb(later[0]), mb(max(later)), mb(later[-1])))
print("held most at the peak:")
for name, kb in sorted(top.items(), key=lambda kv: -kv[1])[:12]:
    print("  %7.1f MB  %s" % (mb(kb), name))
games = [l for l in open(log, errors="replace") if l.startswith("game ")]
print("games played: %d; %s" % (len(games), games[-1].strip() if games else "none"))
PY
