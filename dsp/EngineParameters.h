#pragma once

#include <cstdint>

namespace velt
{
/** How the grid decides how far a harmonic is cut: by how far its level stands out of its
    neighbours', or only as far as its line also keeps the phase of a signal that repeats with
    the grid's period. */
enum class GridDetection : int32_t
{
    level,
    locked
};

struct DeClipParameters
{
    bool on = false;
    float threshold = 0.97f;
    float flatTolerance = 0.002f;
    int32_t maxRunLength = 120;
};

struct GridParameters
{
    bool on = true;
    int32_t f0Index = 0;
    float startHarmonic = 1.0f;
    bool fixedBandwidth = true;
    float bandwidthHz = 10.0f;
    float q = 40.0f;
    float thresholdDb = 4.0f;
    float maxCutDb = 12.0f;
    float speed = 1.0f;
    float holdMs = 60.0f;
    GridDetection detection = GridDetection::level;
    /** Takes each harmonic's phase-locked line out from under the music before the cuts run. */
    bool subtract = false;
};

struct DeEsserParameters
{
    bool on = true;
    float thresholdDb = -24.0f;
    float freqHz = 7000.0f;
    float depthDb = 5.0f;
};

struct TransformerParameters
{
    bool on = true;
    int32_t type = 1;
    float drivePercent = 25.0f;

    bool operator== (const TransformerParameters& o) const noexcept
    {
        return on == o.on && type == o.type && drivePercent == o.drivePercent;
    }
};

struct LowPassParameters
{
    bool on = true;
    float freqHz = 16000.0f;
    int32_t slope = 12;

    bool operator== (const LowPassParameters& o) const noexcept
    {
        return on == o.on && freqHz == o.freqHz && slope == o.slope;
    }
};

struct TapeParameters
{
    bool on = true;
    bool speed30 = false;
    float drivePercent = 20.0f;

    bool operator== (const TapeParameters& o) const noexcept
    {
        return on == o.on && speed30 == o.speed30 && drivePercent == o.drivePercent;
    }
};

struct EqParameters
{
    bool on = true;
    float lowFreqHz = 100.0f;
    float lowGainDb = 0.0f;
    float highFreqHz = 10000.0f;
    float highGainDb = 0.0f;

    bool operator== (const EqParameters& o) const noexcept
    {
        return on == o.on && lowFreqHz == o.lowFreqHz && lowGainDb == o.lowGainDb && highFreqHz == o.highFreqHz
               && highGainDb == o.highGainDb;
    }
};

struct RestoreParameters
{
    bool on = false;
    float amountPercent = 35.0f;
};

/** Every engine setting for one block. The defaults are the parameter defaults, which are the
    values of the first factory preset; the parameter table checks at compile time that they
    are (plugin/ParameterTable.h). */
struct EngineParameters
{
    bool bypass = false;
    bool deltaListen = false;
    float outputTrim = 0.0f;
    float totalCap = 10.0f;

    // The stages in the order the signal meets them.
    DeClipParameters deClip;
    GridParameters grid;
    DeEsserParameters deEsser;
    LowPassParameters lowPass;
    TransformerParameters transformer;
    TapeParameters tape;
    EqParameters eq;
    RestoreParameters restore;
};
} // namespace velt
