#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** Opens a WAV, AIFF or FLAC file; on failure the result says why. */
juce::Result openAudioInput (const juce::File& file, std::unique_ptr<juce::AudioFormatReader>& reader);

/** A WAV file that is written beside its target and moved into place only by commit(), so a
    failed render never leaves a partial file or clobbers an existing one. */
class PendingWavFile
{
public:
    explicit PendingWavFile (const juce::File& target);

    juce::Result open (double sampleRate, int numChannels, bool floatSamples);
    juce::AudioFormatWriter& getWriter() { return *writer; }
    juce::Result commit();

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

/** Writes a whole buffer as a WAV file, through a PendingWavFile. */
juce::Result writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                           bool floatSamples);

/** Replaces a file's contents atomically with the given bytes. */
juce::Result writeFileAtomically (const juce::File& file, const juce::MemoryBlock& data);
