#!/usr/bin/env python3
"""Writes the three reading sounds beside this script: kotu.wav, a low short
buzz for a sheet that went wrong, iyi.wav, a bright two-note chime for a
sheet read well, and guncellendi.wav, a double knock in the middle for a
sheet that replaced a stored result. 16-bit PCM, mono, 22050 Hz. Run once;
the WAV files are kept in the repository."""

import math
import struct
import wave
from pathlib import Path

RATE = 22050


def note(freq, seconds, partials, attack, decay):
    """A tone of the given partials (multiple, weight) with a short linear
    attack and an exponential decay."""
    count = int(RATE * seconds)
    out = []
    for i in range(count):
        t = i / RATE
        envelope = min(1.0, t / attack) * math.exp(-t / decay)
        value = sum(w * math.sin(2 * math.pi * freq * m * t) for m, w in partials)
        out.append(envelope * value)
    return out


def fade_out(samples, seconds):
    count = min(len(samples), int(RATE * seconds))
    for i in range(count):
        samples[len(samples) - count + i] *= 1 - i / count
    return samples


def write(path, samples, peak):
    top = max(abs(s) for s in samples)
    frames = b"".join(struct.pack("<h", round(s / top * peak * 32767)) for s in samples)
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def bad():
    # Two short low buzzes; odd partials give the hollow, square-like tone.
    buzz = note(150.0, 0.16, [(1, 1.0), (3, 0.45), (5, 0.25), (7, 0.12)], 0.005, 0.4)
    fade_out(buzz, 0.02)
    gap = [0.0] * int(RATE * 0.06)
    low = note(120.0, 0.22, [(1, 1.0), (3, 0.45), (5, 0.25), (7, 0.12)], 0.005, 0.25)
    fade_out(low, 0.04)
    return buzz + gap + low


def good():
    # A rising fifth, each note ringing like a small bell.
    bell = [(1, 1.0), (2, 0.35), (3, 0.15), (4.2, 0.08)]
    first = note(1318.5, 0.14, bell, 0.003, 0.12)
    fade_out(first, 0.01)
    second = note(1975.5, 0.42, bell, 0.003, 0.14)
    fade_out(second, 0.05)
    return first + second


def updated():
    # Two equal knocks of a wooden bar, clearly apart from the chime and the buzz.
    bar = [(1, 1.0), (3.9, 0.3), (9.2, 0.08)]
    knock = note(784.0, 0.11, bar, 0.002, 0.05)
    fade_out(knock, 0.01)
    gap = [0.0] * int(RATE * 0.07)
    second = note(784.0, 0.2, bar, 0.002, 0.07)
    fade_out(second, 0.03)
    return knock + gap + second


if __name__ == "__main__":
    here = Path(__file__).resolve().parent
    write(here / "kotu.wav", bad(), 0.8)
    write(here / "iyi.wav", good(), 0.7)
    write(here / "guncellendi.wav", updated(), 0.75)
