#pragma once

#include <cstddef>

/** How many bytes past the last sample packInt24() may write: grouped stores overrun it. */
inline constexpr size_t kInt24PackingSlack = 4;

/** Packs the top three bytes of each int, little-endian, three bytes a sample: the 24-bit samples
    JUCE's writers make of full-scale ints. */
void packInt24 (const int* samples, size_t count, unsigned char* bytes);

/** Converts the samples of two channels to full-scale ints and packs them as interleaved 24-bit
    frames, as interleaving, convertToFullScaleInts() and packInt24() would, for as many leading
    frames as it can do at once: none where the machine cannot, or where a sample is not a
    number. Returns how many it wrote. */
int packStereoFullScaleInt24 (const float* left, const float* right, int count, unsigned char* bytes);
