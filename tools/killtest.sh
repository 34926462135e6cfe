#!/usr/bin/env bash
# Kills at random moments: the bot plays on one data folder and gets SIGKILL 0.5 to 20 s after
# each start; after each kill a new start must find settings that parse, a best score no lower
# than before, and either the game as it stood after a recorded drop or, when that game had
# ended, a new one. Some starts play at a person's speed and some begin from a fresh folder, so
# the kills fall in the tutorial, in play, in the game-over sequence and on its dialog.
#   tools/killtest.sh [KILLS]      default 200
# KILL_SEED (default 1) seeds the kill times and the games; KILL_LOG (default
# /tmp/crumbvale-killtest.log) keeps one line a kill. Exit 0 when nothing was lost or corrupt.
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-200}
source tools/built.sh release
work=$(mktemp -d /tmp/crumbvale-killtest-XXXXXX)
trap 'rm -rf "$work"' EXIT
# A copy, so a rebuild meanwhile cannot change the program under test.
cp "$program" "$work/crumbvale"
exec python3 - "$work" "$kills" "${KILL_SEED:-1}" "${KILL_LOG:-/tmp/crumbvale-killtest.log}" <<'PY'
import os, plistlib, random, shutil, signal, sqlite3, subprocess, sys, time

work, kills, seed, logname = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
program = os.path.join(work, "crumbvale")
data = os.path.join(work, "data") + "/"
rng = random.Random(seed)
log = open(logname, "w")
size = ["--size", "32x57"]
counts = dict(kills=0, tutorial=0, restored=0, restored_ahead=0, new_after_end=0,
              losses=0, corrupt=0, best_lower=0)
known_best = 0
last_probe = None        # what the last start found: ("tutorial", n) or ("play", score, hash)
tutorial_done = False

def read_record(path):
    steps = []
    try:
        with open(path) as f:
            for line in f:
                w = line.split()
                if w and w[0] in ("move", "drop", "over", "continue"):
                    steps.append(w)
    except FileNotFoundError:
        pass
    return steps

def check_files():
    """Settings that parse and a saved game that parses (if there is one); the stored best."""
    problems = []
    best = 0
    path = data + "UserDefault.sqlite"
    if os.path.exists(path):
        try:
            # Read a copy: the check must not replay or change what the kill left.
            for suffix in ("", "-wal"):
                if os.path.exists(path + suffix):
                    shutil.copy(path + suffix, work + "/check.sqlite" + suffix)
            db = sqlite3.connect(work + "/check.sqlite")
            if db.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
                problems.append("settings fail the integrity check")
            row = db.execute("SELECT value FROM data WHERE key='maxScore'").fetchone()
            best = int(row[0]) if row else 0
            db.close()
        except Exception as e:
            problems.append("settings do not parse: %s" % e)
        for suffix in ("", "-wal", "-shm"):
            try:
                os.remove(work + "/check.sqlite" + suffix)
            except FileNotFoundError:
                pass
    saved = data + "map_data.plist"
    if os.path.exists(saved):
        try:
            with open(saved, "rb") as f:
                plistlib.load(f)
        except Exception as e:
            problems.append("saved game does not parse: %s" % e)
    return problems, best

def probe():
    out = subprocess.run([program, "--probe", "--data", data] + size, capture_output=True,
                         text=True, timeout=120).stdout
    for line in out.splitlines():
        if line.startswith("probe: "):
            w = line.split()
            if w[1] == "tutorial":
                return ("tutorial", int(w[2]))
            if w[1] in ("play", "over"):
                return (w[1], int(w[3]), w[9], int(w[5]), int(w[7]))
    return None

def replay_last_move(record):
    """The state the record's unfinished last move gives, replayed from the folder it began in,
    and whether that move ends the game."""
    shutil.rmtree(work + "/replay", ignore_errors=True)
    shutil.copytree(work + "/before", work + "/replay")
    out = subprocess.run([program, "--replay", record, "--data", work + "/replay/"] + size,
                         capture_output=True, text=True, timeout=600).stdout
    state = None
    for line in out.splitlines():
        if line.startswith("replay: the move"):
            state = line.split()[-1]
    return state, "replay: that move ends the game" in out

start_time = time.time()
for i in range(1, kills + 1):
    if i == 1 or rng.random() < 0.15:
        shutil.rmtree(data, ignore_errors=True)
        os.makedirs(data)
        last_probe, tutorial_done, known_best = None, False, 0
    record = os.path.join(work, "run%d.rec" % i)
    paced = rng.random() < 0.5
    delay = rng.uniform(0.5, 20.0)
    args = [program, "--autoplay", "1000000", "--seed", str(seed * 100000 + i), "--data", data,
            "--record", record] + size + (["--realtime"] if paced else [])
    # The folder as this start finds it, to replay the run from when the record is cut short.
    shutil.rmtree(work + "/before", ignore_errors=True)
    shutil.copytree(data, work + "/before")
    p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(delay)
    p.send_signal(signal.SIGKILL)
    p.wait()
    counts["kills"] += 1
    steps = read_record(record)
    drops = [s for s in steps if s[0] == "drop"]
    best_before = max([known_best] + [int(s[5]) for s in drops])
    problems, stored_best = check_files()
    found = probe()
    verdict = ""
    replayed = None
    if problems:
        counts["corrupt"] += 1
        verdict = "CORRUPT: " + "; ".join(problems)
    if found is None:
        counts["losses"] += 1
        verdict += " LOSS: the new start did not reach a game"
    else:
        best_now = found[4] if found[0] == "play" else stored_best
        if max(best_now, stored_best) < best_before:
            counts["best_lower"] += 1
            counts["losses"] += 1
            verdict += " LOSS: best %d after the kill, %d before" % (max(best_now, stored_best),
                                                                     best_before)
        known_best = max(best_before, best_now)
        if found[0] == "tutorial":
            if tutorial_done or drops and any(s[2] not in ("Shape018", "Shape017", "Shape023")
                                              for s in drops):
                counts["losses"] += 1
                verdict += " LOSS: back in the tutorial after it was done"
            else:
                counts["tutorial"] += 1
                verdict += " tutorial stage %d" % found[1]
        else:
            tutorial_done = True
            kind, score, state, cells, _ = found
            hashes = [s[6] for s in drops]
            last = steps[-1][0] if steps else None
            before = last_probe[2] if last_probe and last_probe[0] == "play" else None
            expected = hashes[-1] if hashes else before
            # A move begun in a new game that had not yet landed leaves that game untouched.
            settled_steps = [s for s in steps if s[0] != "move"]
            ended = bool(settled_steps) and settled_steps[-1][0] in ("over", "continue")
            if state == expected or (not hashes and before is None and score == 0):
                counts["restored"] += 1
                verdict += " restored the game as after drop %d (score %d)%s" % (
                    len(hashes), score, ", where nothing fits: it ended" if kind == "over" else "")
            elif ended and score == 0 and cells == 0:
                counts["new_after_end"] += 1
                verdict += " a new game after the one that had ended"
            elif last == "move" and (replayed := replay_last_move(record))[0] == state:
                # Killed between the game's save and the bot's line for that drop: the game
                # is one drop on from the record, as a replay of the record shows.
                counts["restored_ahead"] += 1
                verdict += " restored one drop on from the record (score %d)" % score
            elif last == "move" and replayed[1] and score == 0 and cells == 0:
                # That last move ended the game, which is then not restored.
                counts["new_after_end"] += 1
                verdict += " a new game after the record's last move had ended the one before"
            elif state in hashes:
                counts["losses"] += 1
                verdict += " LOSS: restored an older state (drop %d of %d)" % (
                    hashes.index(state) + 1, len(hashes))
            else:
                counts["losses"] += 1
                # Kept for a post-mortem: the folder the run began in and its record.
                keep = "%s-kill%d" % (logname, i)
                shutil.copytree(work + "/before", keep)
                shutil.copy(record, keep + "/run.rec")
                verdict += " (kept in %s)" % keep
                verdict += " LOSS: restored a state the game was never in (score %d, state %s, "\
                    "last line %s%s)" % (score, state, last, ", its replay gives %s" % replayed[0]
                                         if last == "move" else "")
    last_probe = found
    log.write("kill %d at %.2f s (%s): %d drops recorded; %s\n" % (
        i, delay, "paced" if paced else "fast", len(drops), verdict.strip()))
    log.flush()
    try:
        os.remove(record)
    except FileNotFoundError:
        pass

print("killtest: %d kills in %.0f s; restored %d (%d of them one drop on from the record), "
      "new game after an ended one %d, still in the tutorial %d; losses %d (best lower %d), "
      "corrupt files %d; log in %s" % (
          counts["kills"], time.time() - start_time, counts["restored"] + counts["restored_ahead"],
          counts["restored_ahead"], counts["new_after_end"], counts["tutorial"], counts["losses"],
          counts["best_lower"], counts["corrupt"], logname))
sys.exit(0 if counts["losses"] == 0 and counts["corrupt"] == 0 else 1)
PY
