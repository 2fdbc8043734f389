#include "dsp/ZaduvidaEngine.h"

#include "dsp/EngineSampleRate.h"
#include "dsp/FastPaths.h"
#include "dsp/OnePole.h"
#include "dsp/RingRuns.h"
#include "dsp/simd/Kernels.h"

#include <algorithm>
#include <cmath>

namespace velt
{
namespace
{
    /** A NaN or an infinity from the host would poison every recursive state downstream; the
        processed path and the meters hear it as silence instead. */
    float finiteOrSilence (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
}

ZaduvidaEngine::ZaduvidaEngine()
{
    applySettingsToStages();
}

// The one place the processor's level is asked; every part that has kernels gets this set.
void ZaduvidaEngine::prepare (double hostSampleRate)
{
    prepare (hostSampleRate, simd::kernelsForThisMachine());
}

void ZaduvidaEngine::prepare (double hostSampleRate, const simd::Kernels& kernels)
{
    sampleRate = engineSampleRate (hostSampleRate);
    deClipper.prepare();
    grid.prepare (sampleRate, kernels);
    subtraction.prepare (sampleRate, grid.getHop(), kernels);
    subtraction.clear (grid.getF0(), grid.getFirstHarmonic(), grid.getBandCount());
    deEsser.prepare (sampleRate);
    lowPass.prepare (sampleRate, kernels);
    transformerStage.prepare (sampleRate, kernels);
    tapeStage.prepare (sampleRate, kernels);
    baxandall.prepare (sampleRate, kernels);
    restore.prepare (sampleRate);
    purity.prepare (sampleRate, kernels);
    levels.prepare (sampleRate);
    inputLoudnessMeter.prepare (sampleRate, kernels);
    outputLoudnessMeter.prepare (sampleRate, kernels);
    capLookAhead.prepare (sampleRate);
    outputGain.prepare (sampleRate);
    for (auto& ring : dryDelay)
        ring.assign (static_cast<size_t> (kLatency), 0.0f);
    dryPos = 0;
    applySettingsToStages();
}

void ZaduvidaEngine::applySettingsToStages() noexcept
{
    deClipper.setParameters (params.deClip);
    const bool gridStartedOver = grid.setParameters (params.grid);
    subtraction.setOn (params.grid.on && params.grid.subtract);
    // The lines the subtraction learnt belong to the harmonics the grid's bands sat on.
    if (gridStartedOver)
        subtraction.restart (grid.getF0(), grid.getFirstHarmonic(), grid.getBandCount());
    deEsser.setParameters (params.deEsser);
    lowPass.setParameters (params.lowPass);
    transformerStage.setParameters (params.transformer);
    tapeStage.setParameters (params.tape);
    baxandall.setParameters (params.eq);
    restore.setParameters (params.restore);
}

void ZaduvidaEngine::setParameters (const EngineParameters& parameters) noexcept
{
    params = parameters;
    applySettingsToStages();
}

void ZaduvidaEngine::reset() noexcept
{
    deClipper.clearState();
    grid.clearState();
    subtraction.clear (grid.getF0(), grid.getFirstHarmonic(), grid.getBandCount());
    deEsser.clearState();
    lowPass.clearState();
    transformerStage.clearState();
    baxandall.clearState();
    tapeStage.clearState();
    restore.clearState();
    purity.clear();
    levels.clear();
    inputLoudnessMeter.clear();
    outputLoudnessMeter.clear();
    for (auto& ring : dryDelay)
        std::fill (ring.begin(), ring.end(), 0.0f);
    dryPos = 0;
    capLookAhead.clear();
    outputGain.restart();
    meterValues = MeterValues::afterReset (static_cast<float> (sampleRate));
}

void ZaduvidaEngine::runCapLoop (int n) noexcept
{
    deClipper.process (inL.data(), inR.data(), wetL.data(), wetR.data(), n);
    delayDry (n);
    if (params.bypass)
        return;

    subtractComb (n);
    capLookAhead.process (params.grid.on ? &grid : nullptr, deEsser, params.deEsser.on, wetL.data(), wetR.data(), n);
}

void ZaduvidaEngine::subtractComb (int n) noexcept
{
    grid.setCutGuards (subtraction.getCutGuards());
    if (subtraction.isRunning())
        subtraction.process (wetL.data(), wetR.data(), n);
}

void ZaduvidaEngine::runColourStages (int n) noexcept
{
    // Each stage runs over the chunk on its own, so that its samples overlap in the pipeline
    // instead of waiting for the whole chain. The pair of each sample sits side by side, as the
    // stages compute them; every stage still rounds its output to float, as the samples it
    // passes on are floats.
    auto& pairs = colourPairsOfChunk;
    const auto count = static_cast<size_t> (n);
    for (size_t k = 0; k < count; ++k)
        pairs[k] = Double2 (wetL[k], wetR[k]);
#if VELTRANE_FAST_PATHS
    colourPairs (pairs.data(), n);
#else
    // The plain twin: each sample through the whole chain before the next.
    for (size_t k = 0; k < count; ++k)
        colourPairs (&pairs[k], 1);
#endif
    for (size_t k = 0; k < count; ++k)
    {
        wetL[k] = pairs[k].leftFloat();
        wetR[k] = pairs[k].rightFloat();
    }
}

void ZaduvidaEngine::colourPairs (Double2* pairs, int n) noexcept
{
    if (params.lowPass.on)
        lowPass.process (pairs, n);
    if (params.transformer.on)
        transformerStage.process (pairs, n);
    if (params.tape.on)
        tapeStage.process (pairs, n);
    if (params.eq.on)
        baxandall.process (pairs, n);
}

void ZaduvidaEngine::finishChunk (float* left, float* right, int n) noexcept
{
    const auto count = static_cast<size_t> (n);
    if (params.bypass)
    {
        std::copy (dryL.begin(), dryL.begin() + n, left);
        std::copy (dryR.begin(), dryR.begin() + n, right);
    }
    else
    {
        // The grid's fundamental only changes with the settings, so one value serves the chunk.
        std::array<float, kChunk> removed {};
        for (size_t k = 0; k < count; ++k)
            removed[k] = finiteOrSilence (((dryL[k] - wetL[k]) + (dryR[k] - wetR[k])) / 2.0f);
        purity.push (removed.data(), n, grid.getF0());

        restore.process (wetL.data(), wetR.data(), n);
        if (params.deltaListen)
            for (size_t k = 0; k < count; ++k)
            {
                left[k] = dryL[k] - wetL[k];
                right[k] = dryR[k] - wetR[k];
            }
        else
        {
            std::copy (wetL.begin(), wetL.begin() + n, left);
            std::copy (wetR.begin(), wetR.begin() + n, right);
        }
    }
    outputGain.apply (left, right, n);

    // The meters hear the output as the processed path heard the input: a NaN or an infinity as silence.
    std::array<float, kChunk> heardL {}, heardR {};
    for (size_t k = 0; k < count; ++k)
    {
        heardL[k] = finiteOrSilence (left[k]);
        heardR[k] = finiteOrSilence (right[k]);
    }
    // The input's meters run here beside the output's, where the two chains overlap.
    levels.push (inL.data(), inR.data(), heardL.data(), heardR.data(), n);
    LoudnessMeter::pushSideBySide (inputLoudnessMeter, inL.data(), inR.data(), outputLoudnessMeter, heardL.data(), heardR.data(), n);
}

void ZaduvidaEngine::processChunk (float* left, float* right, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<size_t> (i);
        rawL[k] = left[i];
        rawR[k] = right[i];
        inL[k] = finiteOrSilence (left[i]);
        inR[k] = finiteOrSilence (right[i]);
    }

    runCapLoop (n);
    if (! params.bypass)
        runColourStages (n);
    finishChunk (left, right, n);
}

// The dry line is as long as the latency, so each slot gives its sample back and takes the next.
void ZaduvidaEngine::delayDry (int n) noexcept
{
    ringRuns::read (dryDelay[0], dryPos, dryL.data(), n);
    ringRuns::read (dryDelay[1], dryPos, dryR.data(), n);
    ringRuns::write (dryDelay[0], dryPos, rawL.data(), n);
    ringRuns::write (dryDelay[1], dryPos, rawR.data(), n);
    dryPos = (dryPos + n) % kLatency;
}

void ZaduvidaEngine::writeDry (float left, float right) noexcept
{
    dryDelay[0][static_cast<size_t> (dryPos)] = left;
    dryDelay[1][static_cast<size_t> (dryPos)] = right;
    dryPos = (dryPos + 1) % kLatency;
}

void ZaduvidaEngine::passBy (const float* left, const float* right, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        deClipper.write (finiteOrSilence (left[i]), finiteOrSilence (right[i]));
        writeDry (left[i], right[i]);
    }
}

void ZaduvidaEngine::process (float* left, float* right, int n) noexcept
{
    outputGain.setTarget (static_cast<float> (std::pow (10.0, params.outputTrim / 20.0)));
    capLookAhead.setCapDb (params.totalCap);
    for (int first = 0; first < n; first += kChunk)
        processChunk (left + first, right + first, std::min (kChunk, n - first));
    computeMeters();
}

void ZaduvidaEngine::computeMeters() noexcept
{
    auto& m = meterValues;
    m.inputPeakDb = levels.getInputPeakDb();
    m.outputPeakDb = levels.getOutputPeakDb();
    m.inputRmsDb = levels.getInputRmsDb();
    m.outputRmsDb = levels.getOutputRmsDb();
    m.inputLoudness = inputLoudnessMeter.getLoudness();
    m.outputLoudness = outputLoudnessMeter.getLoudness();
    m.loudnessSubBlocks = inputLoudnessMeter.getClosedSubBlocks();
    m.inputSubBlockEnergy = inputLoudnessMeter.getRecentSubBlocks();
    m.outputSubBlockEnergy = outputLoudnessMeter.getRecentSubBlocks();

    const bool running = ! params.bypass;
    m.gridHfDb = running && params.grid.on ? grid.getHighCutScaled() : 0.0f;
    m.deEsserHfDb = running && params.deEsser.on ? deEsser.getReduction() * capLookAhead.getLastAmount() : 0.0f;
    m.totalHfDb = m.gridHfDb + m.deEsserHfDb;
    m.capDb = params.totalCap;

    // Past the bands in use every value is 0 already, but for bands the last count still had.
    const int written = std::max (m.bandCount, grid.getBandCount());
    m.bandCount = grid.getBandCount();
    for (int k = 0; k < written; ++k)
        m.bandDb[static_cast<size_t> (k)] = k < m.bandCount ? grid.getBandCut (k) * grid.getAmount() : 0.0f;
    const bool subtracting = running && subtraction.isRunning();
    for (int k = 0; k < written; ++k)
        m.bandSubtractedDb[static_cast<size_t> (k)] = subtracting && k < m.bandCount ? subtraction.getBandLoweringDb (k) : 0.0f;
    const float takenPower = subtraction.takeMeanPower();
    m.subtractedDb = takenPower > 1e-14f ? 10.0f * std::log10 (takenPower) : -140.0f;
    m.f0Hz = static_cast<float> (grid.getF0());
    m.transientActive = grid.isTransient();
    m.capEngaged = capLookAhead.getScale() < 0.999f;
    m.restorePercent = running && params.restore.on && params.restore.amountPercent > 0.5f ? params.restore.amountPercent : 0.0f;
    m.purityPercent = purity.getPurity();
    m.sampleRate = static_cast<float> (sampleRate);
}
} // namespace velt
