#!/usr/bin/env python3
"""Writes a PCM WAV file that plays the input WAV file the given number of times in a row."""
import sys
import wave


def repeat(source, target, times):
    with wave.open(source, "rb") as audio:
        parameters = audio.getparams()
        frames = audio.readframes(audio.getnframes())
    with wave.open(target, "wb") as out:
        out.setparams(parameters)
        out.writeframes(frames * times)


if __name__ == "__main__":
    repeat(sys.argv[1], sys.argv[2], int(sys.argv[3]))
