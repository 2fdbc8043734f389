#!/usr/bin/env python3
"""Prints the peak magnitude (0 to 1) of an integer PCM WAV file, or, with --write-seed PATH,
writes a short stereo 16-bit WAV for the fuzzers to start from."""
import math
import struct
import sys
import wave


def write_seed(path):
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(44100)
        out.writeframes(b"".join(struct.pack("<hh", int(8000 * math.sin(i / 7.0)), int(8000 * math.sin(i / 5.0)))
                                 for i in range(256)))


def peak(path):
    with wave.open(path, "rb") as audio:
        width = audio.getsampwidth()
        frames = audio.readframes(audio.getnframes())
    largest = max((abs(int.from_bytes(frames[i:i + width], "little", signed=width > 1))
                   for i in range(0, len(frames) - width + 1, width)), default=0)
    return largest / float(1 << (8 * width - 1))


if __name__ == "__main__":
    if sys.argv[1] == "--write-seed":
        write_seed(sys.argv[2])
    else:
        print("%.6f" % peak(sys.argv[1]))
