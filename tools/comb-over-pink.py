#!/usr/bin/env python3
"""Writes a 24-bit stereo WAV file: a steady comb of lines on every harmonic of a grid's
fundamental, over pink noise, as the benchmarks feed the engine.

Usage: comb-over-pink.py OUTPUT RATE F0_NUMERATOR/F0_DENOMINATOR SECONDS
(the fundamental as a fraction, e.g. 44100/128, so that the comb repeats exactly).
"""
import math
import random
import struct
import sys
import wave
from fractions import Fraction

LINE_AMPLITUDE = 0.005
PINK_AMPLITUDE = 0.05
# The noise repeats after about this long: far longer than any analysis of the engine looks back.
NOISE_SECONDS = 10


def comb_cycle(rate, f0):
    """One whole repeat of the comb: the shortest length in samples holding whole periods."""
    length = (Fraction(rate) / f0).numerator
    top = min(0.45 * rate, 20000.0)
    phases = random.Random(11)
    cycle = [0.0] * length
    harmonic = 1
    while harmonic * f0 < top:
        step = 2.0 * math.pi * float(harmonic * f0) / rate
        start = phases.uniform(0.0, 2.0 * math.pi)
        for n in range(length):
            cycle[n] += LINE_AMPLITUDE * math.sin(start + step * n)
        harmonic += 1
    return cycle


def pink_noise(length, seed):
    """Paul Kellett's economy filter over white noise, scaled to about PINK_AMPLITUDE peak."""
    white = random.Random(seed)
    b0 = b1 = b2 = 0.0
    out = [0.0] * length
    for n in range(length):
        w = white.uniform(-1.0, 1.0)
        b0 = 0.99765 * b0 + w * 0.0990460
        b1 = 0.96300 * b1 + w * 0.2965164
        b2 = 0.57000 * b2 + w * 1.0526913
        out[n] = (b0 + b1 + b2 + w * 0.1848) * PINK_AMPLITUDE / 4.0
    return out


def to_pcm24(value):
    code = max(-8388608, min(8388607, round(value * 8388608.0)))
    return struct.pack("<i", code)[:3]


def write(target, rate, f0, seconds):
    cycle = comb_cycle(rate, f0)
    # A whole number of the comb's cycles, so that the comb carries on across the noise's repeats.
    noiseLength = -(-NOISE_SECONDS * rate // len(cycle)) * len(cycle)
    noise = (pink_noise(noiseLength, 1), pink_noise(noiseLength, 2))
    chunk = b"".join(to_pcm24(cycle[n % len(cycle)] + noise[0][n]) + to_pcm24(cycle[n % len(cycle)] + noise[1][n])
                     for n in range(noiseLength))
    total = seconds * rate
    with wave.open(target, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(3)
        out.setframerate(rate)
        for start in range(0, total, noiseLength):
            out.writeframes(chunk[: min(noiseLength, total - start) * 6])


if __name__ == "__main__":
    write(sys.argv[1], int(sys.argv[2]), Fraction(sys.argv[3]), int(sys.argv[4]))
