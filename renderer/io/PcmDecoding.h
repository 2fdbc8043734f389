#pragma once

#include <cstddef>

/** The integer and float sample layouts that a decoder would only scale to floats, which the
    renderer reads straight from the file's bytes (little-endian, as WAV holds them). */
enum class PcmLayout
{
    int16,
    int24,
    int32,
    float32
};

size_t bytesPerSample (PcmLayout layout);

/** How many bytes past the last sample decodePcm() may read: grouped loads overrun it. */
inline constexpr size_t kPcmDecodingSlack = 16;

/** Converts count samples to floats exactly as libsndfile's float reads give them: integers
    scaled by the reciprocal of their full scale, floats as they are. */
void decodePcm (PcmLayout layout, const unsigned char* bytes, size_t count, float* samples);

/** Converts frames of stereo samples straight into their two channels, as decodePcm() and
    spreading the frames would, for as many leading frames as it can do at once: 24-bit ones
    where the machine has byte shuffles, none otherwise. Returns how many it converted. */
int decodeStereoPcm (PcmLayout layout, const unsigned char* bytes, int frames, float* left, float* right);
