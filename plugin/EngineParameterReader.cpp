#include "plugin/EngineParameterReader.h"

EngineParameterReader::EngineParameterReader (juce::AudioProcessorValueTreeState& tree)
{
    const auto raw = [&tree] (const char* id) { return Raw { tree.getRawParameterValue (id) }; };
    preset = raw ("preset");
    deClipOn = raw ("deClip");
    gridOn = raw ("gridOn");
    gridF0 = raw ("gridF0");
    gridStart = raw ("gridStart");
    gridWidthMode = raw ("gridWidthMode");
    gridBandwidth = raw ("gridBandwidth");
    gridQ = raw ("gridQ");
    gridThreshold = raw ("gridThreshold");
    gridMaxCut = raw ("gridMaxCut");
    gridSpeed = raw ("gridSpeed");
    gridHold = raw ("gridHold");
    deEssOn = raw ("deEssOn");
    deEssThreshold = raw ("deEssThreshold");
    deEssFreq = raw ("deEssFreq");
    deEssDepth = raw ("deEssDepth");
    lpfOn = raw ("lpfOn");
    lpfFreq = raw ("lpfFreq");
    lpfSlope = raw ("lpfSlope");
    transformerOn = raw ("transformerOn");
    transformerType = raw ("transformerType");
    transformerDrive = raw ("transformerDrive");
    tapeOn = raw ("tapeOn");
    tapeSpeed = raw ("tapeSpeed");
    tapeDrive = raw ("tapeDrive");
    eqOn = raw ("eqOn");
    eqLowFreq = raw ("eqLowFreq");
    eqLowGain = raw ("eqLowGain");
    eqHighFreq = raw ("eqHighFreq");
    eqHighGain = raw ("eqHighGain");
    restoreOn = raw ("restoreOn");
    restoreAmount = raw ("restoreAmount");
    totalCap = raw ("totalCap");
    outputTrim = raw ("outputTrim");
    bypassOn = raw ("bypass");
    deltaListenOn = raw ("deltaListen");
}

int EngineParameterReader::presetIndex() const noexcept { return static_cast<int> (preset.get()); }

void EngineParameterReader::readSettingsNoPresetTouches (velt::EngineParameters& settings) const noexcept
{
    settings.bypass = bypassOn.on();
    settings.deltaListen = deltaListenOn.on();
    settings.deClip = deClipOn.on();
    settings.restoreOn = restoreOn.on();
    settings.restoreAmount = restoreAmount.get();
}

velt::EngineParameters EngineParameterReader::read() const noexcept
{
    velt::EngineParameters p;
    readSettingsNoPresetTouches (p);
    p.outputTrim = outputTrim.get();
    p.totalCap = totalCap.get();

    p.grid.on = gridOn.on();
    p.grid.f0Index = static_cast<int32_t> (gridF0.get());
    p.grid.startHarmonic = gridStart.get();
    p.grid.fixedBandwidth = gridWidthMode.get() < 0.5f;
    p.grid.bandwidthHz = gridBandwidth.get();
    p.grid.q = gridQ.get();
    p.grid.thresholdDb = gridThreshold.get();
    p.grid.maxCutDb = gridMaxCut.get();
    p.grid.speed = gridSpeed.get();
    p.grid.holdMs = gridHold.get();

    p.deEsser = { deEssOn.on(), deEssThreshold.get(), deEssFreq.get(), deEssDepth.get() };
    p.lpfOn = lpfOn.on();
    p.lpfFreq = lpfFreq.get();
    p.lpfSlope = lpfSlope.on() ? 12 : 6;
    p.transformer = { transformerOn.on(), static_cast<int32_t> (transformerType.get()), transformerDrive.get() };
    p.tape = { tapeOn.on(), tapeSpeed.on(), tapeDrive.get() };
    p.eqOn = eqOn.on();
    p.eqLowFreq = eqLowFreq.get();
    p.eqLowGain = eqLowGain.get();
    p.eqHighFreq = eqHighFreq.get();
    p.eqHighGain = eqHighGain.get();
    return p;
}
