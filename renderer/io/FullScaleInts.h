#pragma once

/** Converts floats to ints as JUCE's writers do for integer formats: -1 and below to the most
    negative int, 1 and above to the largest, everything else scaled and rounded to nearest;
    four samples at a time where the machine can. */
void convertToFullScaleInts (const float* source, int* dest, int count);
