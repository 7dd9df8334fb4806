#!/usr/bin/env python3
"""Writes the background music of a new installation: two short chimes.

Each chime is a few bell-like notes (a sine with two inharmonic partials and
an exponential decay), 16-bit mono PCM, so that the files are small and
every browser plays them.

Usage: make_chimes.py OUTPUT_FOLDER
"""
import math
import os
import struct
import sys
import wave

RATE = 22050
PARTIALS = ((1.0, 1.0), (2.76, 0.35), (5.40, 0.12))  # ratio, loudness: a small bell


def bell(frequency, seconds, decay):
    count = int(RATE * seconds)
    samples = []
    for i in range(count):
        t = i / RATE
        attack = min(1.0, t / 0.005)
        value = sum(level * math.sin(2 * math.pi * frequency * ratio * t) for ratio, level in PARTIALS)
        samples.append(attack * math.exp(-decay * t) * value)
    return samples


def mix(notes, seconds):
    """notes: (start seconds, frequency, decay); returns samples in -1..1."""
    out = [0.0] * int(RATE * seconds)
    for start, frequency, decay in notes:
        offset = int(RATE * start)
        for i, value in enumerate(bell(frequency, seconds - start, decay)):
            out[offset + i] += value
    peak = max(abs(v) for v in out) or 1.0
    return [0.8 * v / peak for v in out]


def write(path, samples):
    with wave.open(path + ".tmp", "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(v * 32767)) for v in samples))
    os.replace(path + ".tmp", path)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    # C major rising (C5 E5 G5 C6), then a softer falling A minor (A5 E5 C5 A4).
    morning = [(0.0, 523.25, 2.5), (0.35, 659.25, 2.5), (0.7, 783.99, 2.5), (1.05, 1046.50, 1.8)]
    evening = [(0.0, 880.00, 2.0), (0.45, 659.25, 2.0), (0.9, 523.25, 1.8), (1.35, 440.00, 1.5)]
    write(os.path.join(folder, "chime-morning.wav"), mix(morning, 3.5))
    write(os.path.join(folder, "chime-evening.wav"), mix(evening, 4.0))


if __name__ == "__main__":
    main()
