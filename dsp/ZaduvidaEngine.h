#pragma once

#include "dsp/BaxandallEq.h"
#include "dsp/CapLookAhead.h"
#include "dsp/DeClipper.h"
#include "dsp/DeEsser.h"
#include "dsp/EngineParameters.h"
#include "dsp/GainGlide.h"
#include "dsp/GridDynamicEq.h"
#include "dsp/GridSubtraction.h"
#include "dsp/HarmonicRestore.h"
#include "dsp/LevelFollowers.h"
#include "dsp/LoudnessMeter.h"
#include "dsp/LowPass.h"
#include "dsp/MeterSnapshot.h"
#include "dsp/PurityMeter.h"
#include "dsp/TapeStage.h"
#include "dsp/TransformerStage.h"
#include "dsp/simd/Kernels.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velt
{
/** The stereo mastering chain: a 128-sample look-ahead with clip repair, the grid dynamic EQ,
    the de-esser, the total attenuation cap, low pass, transformer, tape, Baxandall EQ and
    harmonic restore, with bypass, delta listening, output trim and the meters. */
class ZaduvidaEngine
{
public:
    static constexpr int kLatency = DeClipper::kLookAhead;

    ZaduvidaEngine();

    /** Sizes and designs every stage for the host rate (at least 8 kHz). Allocates; the caller
        then resets the engine and hands it a fresh snapshot of the settings. */
    void prepare (double hostSampleRate);
    /** The same on a given kernel set instead of the widest this processor runs, so that a
        test can run each set of runnableKernels(). */
    void prepare (double hostSampleRate, const simd::Kernels& kernels);

    /** Takes one block's settings. Coefficients follow every change; each stage throws away
        its own state only when it is switched or becomes another stage (the grid's harmonics,
        the transformer model, the tape speed, the low-pass slope), so moving a control never
        interrupts the audio. */
    void setParameters (const EngineParameters& parameters) noexcept;

    /** Clears all signal state; settings, coefficients and band frequencies stay. */
    void reset() noexcept;

    /** Runs n samples of the stereo pair in place and computes the block's meter values. */
    void process (float* left, float* right, int n) noexcept;

    /** Keeps the look-ahead and the dry line filled while the host bypasses the engine, so that
        coming back continues the delayed signal without a gap. Nothing else is touched. */
    void passBy (const float* left, const float* right, int n) noexcept;

    const MeterValues& getMeterValues() const noexcept { return meterValues; }
    const EngineParameters& getParameters() const noexcept { return params; }
    const GridDynamicEq& getGrid() const noexcept { return grid; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getCapScale() const noexcept { return capLookAhead.getScale(); }

private:
    void applySettingsToStages() noexcept;
    static constexpr int kChunk = 128;

    void processChunk (float* left, float* right, int n) noexcept;
    void runCapLoop (int n) noexcept;
    void subtractComb (int n) noexcept;
    void runColourStages (int n) noexcept;
    void colourPairs (Double2* pairs, int n) noexcept;
    void finishChunk (float* left, float* right, int n) noexcept;
    void delayDry (int n) noexcept;
    void writeDry (float left, float right) noexcept;
    void computeMeters() noexcept;

    EngineParameters params;
    MeterValues meterValues;
    double sampleRate = 48000.0;
    DeClipper deClipper;
    GridDynamicEq grid;
    GridSubtraction subtraction;
    DeEsser deEsser;
    LowPass lowPass;
    TransformerStage transformerStage;
    TapeStage tapeStage;
    BaxandallEq baxandall;
    HarmonicRestore restore;
    PurityMeter purity;
    LevelFollowers levels;
    LoudnessMeter inputLoudnessMeter, outputLoudnessMeter;
    std::array<std::vector<float>, 2> dryDelay;
    int32_t dryPos = 0;
    CapLookAhead capLookAhead;
    GainGlide outputGain;
    // One chunk of the chain, stage by stage: the input as heard, the dry line, the processed pair.
    std::array<float, kChunk> inL {}, inR {}, rawL {}, rawR {}, dryL {}, dryR {}, wetL {}, wetR {};
    // The colour stages' pairs: a member, so that a chunk does not clear them first.
    std::array<Double2, kChunk> colourPairsOfChunk {};
    static_assert (kChunk <= GridDynamicEq::maxRunLength && kChunk <= GridSubtraction::maxRun && kChunk <= kLatency);
};
} // namespace velt
