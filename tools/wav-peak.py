#!/usr/bin/env python3
"""Prints the peak magnitude (0 to 1) of an integer PCM WAV file."""
import sys
import wave


def peak(path):
    with wave.open(path, "rb") as audio:
        width = audio.getsampwidth()
        frames = audio.readframes(audio.getnframes())
    largest = max((abs(int.from_bytes(frames[i:i + width], "little", signed=width > 1))
                   for i in range(0, len(frames) - width + 1, width)), default=0)
    return largest / float(1 << (8 * width - 1))


if __name__ == "__main__":
    print("%.6f" % peak(sys.argv[1]))
