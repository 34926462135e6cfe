#!/usr/bin/env python3
"""Synthesises the game's sound effects and writes them as MP3 under Resources/sound/.

Every sound is built from sines, FM pairs and seeded noise with simple envelopes and a small
room reverb, so a run always gives the same samples. The WAVs are encoded with `lame`
(Debian package "lame"); the game itself only reads the MP3s.

    python3 tools/sound/make_sounds.py                 # Resources/sound/*.mp3
    python3 tools/sound/make_sounds.py --keep-wav      # also keep the WAVs next to them
    python3 tools/sound/make_sounds.py --fixtures DIR  # the audio engine's test files
"""

import argparse
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 44100
TWO_PI = 2.0 * math.pi
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SOUND_DIR = os.path.join(ROOT, "Resources", "sound")
# VBR quality for lame: 4 is transparent enough for short mono effects and keeps them small.
LAME_QUALITY = "4"


# --- building blocks -------------------------------------------------------------------------


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix(base, layer, at=0.0, gain=1.0):
    """Adds `layer` into `base` starting `at` seconds in, growing `base` as needed."""
    start = int(at * RATE)
    end = start + len(layer)
    if end > len(base):
        base.extend([0.0] * (end - len(base)))
    for i, value in enumerate(layer):
        base[start + i] += value * gain
    return base


def envelope(n, attack, decay_time, hold=0.0):
    """Raised-cosine attack, optional hold, then exponential decay to -60 dB over `decay_time`."""
    out = []
    a = max(1, int(attack * RATE))
    h = int(hold * RATE)
    k = math.log(1000.0) / max(decay_time * RATE, 1.0)
    for i in range(n):
        if i < a:
            out.append(0.5 - 0.5 * math.cos(math.pi * i / a))
        elif i < a + h:
            out.append(1.0)
        else:
            out.append(math.exp(-k * (i - a - h)))
    return out


def fade_tail(samples, seconds=0.01):
    """A short fade-out so no sound ends in a click."""
    n = min(len(samples), int(seconds * RATE))
    for i in range(n):
        samples[len(samples) - n + i] *= 1.0 - (i + 1) / n
    return samples


def tone(freq, seconds, attack=0.003, decay=None, glide_to=None, partials=((1.0, 1.0),)):
    """A sine (with optional overtones) whose pitch may glide exponentially to `glide_to`."""
    n = int(seconds * RATE)
    env = envelope(n, attack, decay if decay is not None else seconds)
    out = []
    phase = [0.0] * len(partials)
    for i in range(n):
        t = i / n
        f = freq if glide_to is None else freq * (glide_to / freq) ** t
        value = 0.0
        for p, (ratio, amp) in enumerate(partials):
            phase[p] += TWO_PI * f * ratio / RATE
            value += amp * math.sin(phase[p])
        out.append(value * env[i])
    return fade_tail(out)


def bell(freq, seconds, index=2.0, ratio=3.5, attack=0.002):
    """FM bell: the modulation index falls with the envelope, so the tone mellows as it rings."""
    n = int(seconds * RATE)
    env = envelope(n, attack, seconds)
    out = []
    for i in range(n):
        t = i / RATE
        mod = index * env[i] * math.sin(TWO_PI * freq * ratio * t)
        out.append(env[i] * math.sin(TWO_PI * freq * t + mod))
    return fade_tail(out)


def noise(seconds, seed, attack=0.001, decay=None, cutoff=4000.0, highpass=0.0):
    """Seeded white noise through a one-pole low-pass (and optional one-pole high-pass)."""
    rng = random.Random(seed)
    n = int(seconds * RATE)
    env = envelope(n, attack, decay if decay is not None else seconds)
    lp = math.exp(-TWO_PI * cutoff / RATE)
    hp = math.exp(-TWO_PI * highpass / RATE) if highpass > 0 else 0.0
    low = 0.0
    slow = 0.0
    out = []
    for i in range(n):
        low = (1.0 - lp) * rng.uniform(-1.0, 1.0) + lp * low
        value = low
        if highpass > 0:
            slow = (1.0 - hp) * low + hp * slow
            value = low - slow
        out.append(value * env[i])
    return fade_tail(out)


def sweep_noise(seconds, seed, start_cutoff, end_cutoff, attack, decay):
    """Noise whose low-pass opens or closes over time: a soft swoosh."""
    rng = random.Random(seed)
    n = int(seconds * RATE)
    env = envelope(n, attack, decay, hold=max(0.0, seconds - attack - decay) * 0.3)
    low = 0.0
    out = []
    for i in range(n):
        cutoff = start_cutoff * (end_cutoff / start_cutoff) ** (i / n)
        lp = math.exp(-TWO_PI * cutoff / RATE)
        low = (1.0 - lp) * rng.uniform(-1.0, 1.0) + lp * low
        out.append(low * env[i])
    return fade_tail(out)


def reverb(samples, wet=0.18, room=0.78, tail=0.6):
    """A small Schroeder room: four damped combs into two all-passes, mixed in at `wet`."""
    dry = samples + [0.0] * int(tail * RATE)
    combs = [1116, 1188, 1277, 1356]
    allpasses = [556, 441]
    damp = 0.3
    wet_out = [0.0] * len(dry)
    for delay in combs:
        buf = [0.0] * delay
        idx = 0
        store = 0.0
        for i, x in enumerate(dry):
            y = buf[idx]
            store = y * (1.0 - damp) + store * damp
            buf[idx] = x + store * room
            idx = (idx + 1) % delay
            wet_out[i] += y * 0.25
    for delay in allpasses:
        buf = [0.0] * delay
        idx = 0
        for i, x in enumerate(wet_out):
            b = buf[idx]
            buf[idx] = x + b * 0.5
            wet_out[i] = b - x
            idx = (idx + 1) % delay
    out = [d + w * wet for d, w in zip(dry, wet_out)]
    return trim(out)


def trim(samples, floor=0.0005):
    """Drops the silent end, keeping a short fade."""
    end = len(samples)
    while end > 0 and abs(samples[end - 1]) < floor:
        end -= 1
    return fade_tail(samples[: min(len(samples), end + int(0.005 * RATE))], 0.005)


def normalise(samples, peak):
    top = max(abs(v) for v in samples) or 1.0
    return [v * peak / top for v in samples]


def note(name):
    """'A4' -> 440 Hz; sharps as '#'."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2.0 ** ((semis + 12 * (octave - 4)) / 12.0)


# --- the game's sounds -----------------------------------------------------------------------


def click():
    """Picking a piece up: a soft, slightly woody tick."""
    body = tone(1250.0, 0.07, attack=0.001, decay=0.035, glide_to=950.0,
                partials=((1.0, 1.0), (2.01, 0.25)))
    snap = noise(0.02, seed=11, decay=0.008, cutoff=6000.0, highpass=1500.0)
    return normalise(reverb(mix(body, snap, gain=0.35), wet=0.08, tail=0.15), 0.6)


def put():
    """Dropping a piece on the board: a rounded thud with a little wooden knock on top."""
    thump = tone(170.0, 0.16, attack=0.002, decay=0.11, glide_to=70.0,
                 partials=((1.0, 1.0), (1.5, 0.2)))
    knock = tone(520.0, 0.05, attack=0.001, decay=0.025, glide_to=380.0)
    dust = noise(0.05, seed=23, decay=0.03, cutoff=1800.0)
    out = mix(mix(thump, knock, gain=0.35), dust, gain=0.3)
    return normalise(reverb(out, wet=0.1, tail=0.2), 0.85)


def back():
    """A refused piece slides back to the tray: a gentle falling whoop."""
    whoop = tone(660.0, 0.2, attack=0.01, decay=0.16, glide_to=330.0,
                 partials=((1.0, 1.0), (2.0, 0.15)))
    air = sweep_noise(0.2, seed=31, start_cutoff=3000.0, end_cutoff=600.0, attack=0.02, decay=0.15)
    return normalise(reverb(mix(whoop, air, gain=0.25), wet=0.12, tail=0.25), 0.6)


def button():
    """Any button: a short round pop, brighter than the pick-up tick."""
    pop = tone(880.0, 0.09, attack=0.001, decay=0.05, glide_to=1320.0,
               partials=((1.0, 1.0), (3.0, 0.12)))
    return normalise(reverb(pop, wet=0.1, tail=0.15), 0.6)


def clean():
    """Rows cleared: a quick rising sparkle of bells over a shimmer."""
    out = silence(0.05)
    for i, name in enumerate(["C6", "E6", "G6", "C7", "E7"]):
        mix(out, bell(note(name), 0.45, index=1.1, ratio=2.0), at=i * 0.045, gain=0.5 - i * 0.05)
    shimmer = noise(0.5, seed=41, attack=0.05, decay=0.35, cutoff=9000.0, highpass=5000.0)
    mix(out, shimmer, gain=0.15)
    return normalise(reverb(out, wet=0.25, tail=0.6), 0.75)


def score():
    """A new record: a warm major chime, the notes struck one after another."""
    out = silence(0.05)
    for i, name in enumerate(["C5", "E5", "G5", "C6"]):
        mix(out, bell(note(name), 1.3, index=1.2, ratio=2.0), at=i * 0.09, gain=0.35)
    mix(out, bell(note("G6"), 0.9, index=0.8, ratio=3.5), at=0.36, gain=0.15)
    return normalise(reverb(out, wet=0.3, tail=0.9), 0.8)


def refresh():
    """A fresh board: an upward swoosh settling on a soft fifth."""
    swoosh = sweep_noise(0.35, seed=51, start_cutoff=300.0, end_cutoff=3500.0,
                         attack=0.2, decay=0.12)
    out = mix([], swoosh, gain=0.3)
    mix(out, tone(note("G5"), 0.35, attack=0.01, decay=0.3, glide_to=note("C6")), at=0.08, gain=0.25)
    mix(out, bell(note("C6"), 0.5, index=1.0, ratio=2.0), at=0.25, gain=0.3)
    mix(out, bell(note("G6"), 0.45, index=0.8, ratio=2.0), at=0.3, gain=0.2)
    return normalise(reverb(out, wet=0.22, tail=0.5), 0.7)


def new_tray():
    """A new set of pieces: three light rising pops."""
    out = []
    for i, name in enumerate(["E5", "A5", "C#6"]):
        pop = tone(note(name), 0.12, attack=0.002, decay=0.08,
                   partials=((1.0, 1.0), (2.0, 0.2), (3.0, 0.05)))
        mix(out, pop, at=i * 0.07, gain=0.45)
    return normalise(reverb(out, wet=0.15, tail=0.3), 0.7)


def death():
    """Game over: a slow, mellow fall, not harsh."""
    out = []
    for i, name in enumerate(["G4", "E4", "C4"]):
        mix(out, tone(note(name), 0.5, attack=0.015, decay=0.45,
                      partials=((1.0, 1.0), (2.0, 0.3), (3.0, 0.1))), at=i * 0.28, gain=0.4)
    fall = tone(note("C4"), 0.9, attack=0.02, decay=0.85, glide_to=note("C3"),
                partials=((1.0, 1.0), (0.5, 0.4)))
    mix(out, fall, at=0.84, gain=0.45)
    return normalise(reverb(out, wet=0.25, tail=0.8), 0.8)


def star():
    """The score counting up in the result dialog: about two seconds of small twinkles.
    The dialog fades it in and out, so it starts and ends at full level."""
    rng = random.Random(61)
    pitches = [note(n) for n in ["C6", "D6", "E6", "G6", "A6", "C7"]]
    out = silence(2.2)
    t = 0.0
    while t < 2.05:
        mix(out, bell(rng.choice(pitches), 0.14, index=0.7, ratio=2.0), at=t, gain=0.3)
        t += 0.075 + rng.uniform(-0.01, 0.01)
    return normalise(reverb(out, wet=0.2, tail=0.3), 0.45)


def notifi():
    """The reminder notification: two bright, friendly chime notes."""
    out = []
    mix(out, bell(note("E6"), 0.7, index=1.4, ratio=2.0), gain=0.45)
    mix(out, bell(note("B6"), 0.9, index=1.2, ratio=2.0), at=0.16, gain=0.45)
    return normalise(reverb(out, wet=0.25, tail=0.6), 0.8)


SOUNDS = {
    "click": click,
    "put": put,
    "back": back,
    "button": button,
    "clean": clean,
    "score": score,
    "refresh": refresh,
    "New": new_tray,
    "death": death,
    "star": star,
    "notifi": notifi,
}


# --- output ----------------------------------------------------------------------------------


def write_wav(path, samples, rate=RATE):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        frames = bytearray()
        for v in samples:
            frames += struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767)))
        out.writeframes(bytes(frames))


def find_lame():
    lame = shutil.which("lame")
    if lame is None:
        sys.exit("make_sounds.py: needs the MP3 encoder 'lame' (Debian: apt-get install lame)")
    return lame


def encode_mp3(lame, wav_path, mp3_path):
    subprocess.run([lame, "--quiet", "--noreplaygain", "-m", "m", "-V", LAME_QUALITY,
                    wav_path, mp3_path], check=True)


def make_game_sounds(keep_wav):
    lame = find_lame()
    os.makedirs(SOUND_DIR, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        for name, build in SOUNDS.items():
            samples = build()
            wav_path = os.path.join(SOUND_DIR if keep_wav else scratch, name + ".wav")
            write_wav(wav_path, samples)
            mp3_path = os.path.join(SOUND_DIR, name + ".mp3")
            encode_mp3(lame, wav_path, mp3_path)
            print("%-8s %5.2f s %6d bytes" % (name, len(samples) / RATE,
                                              os.path.getsize(mp3_path)))


def make_fixtures(folder):
    """Small files for the audio engine's tests: a 60 ms beep as WAV and MP3, and two files
    that must not decode."""
    lame = find_lame()
    os.makedirs(folder, exist_ok=True)
    beep = tone(880.0, 0.06, attack=0.002, decay=0.05)
    write_wav(os.path.join(folder, "beep.wav"), beep, rate=RATE)
    with tempfile.TemporaryDirectory() as scratch:
        wav_path = os.path.join(scratch, "beep.wav")
        write_wav(wav_path, beep)
        encode_mp3(lame, wav_path, os.path.join(folder, "beep.mp3"))
    with open(os.path.join(folder, "broken.mp3"), "wb") as out:
        out.write(b"this is not a sound file, only text with an mp3 name\n")
    with open(os.path.join(folder, "beep.wav"), "rb") as whole:
        header = whole.read(20)
    with open(os.path.join(folder, "truncated.wav"), "wb") as out:
        out.write(header)
    print("fixtures written to", folder)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--keep-wav", action="store_true", help="keep the WAVs beside the MP3s")
    parser.add_argument("--fixtures", metavar="DIR", help="write the audio test files instead")
    args = parser.parse_args()
    if args.fixtures:
        make_fixtures(args.fixtures)
    else:
        make_game_sounds(args.keep_wav)


if __name__ == "__main__":
    main()
