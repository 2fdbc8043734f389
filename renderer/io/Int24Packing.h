#pragma once

#include <cstddef>

/** How many bytes past the last sample packInt24() may write: grouped stores overrun it. */
inline constexpr size_t kInt24PackingSlack = 4;

/** Packs the top three bytes of each int, little-endian, three bytes a sample: the 24-bit samples
    JUCE's writers make of full-scale ints. */
void packInt24 (const int* samples, size_t count, unsigned char* bytes);
