#include "tools/render/AudioFiles.h"

namespace
{
constexpr int kMaxChannels = 12;

juce::AudioFormatManager& formats()
{
    struct Formats : juce::AudioFormatManager
    {
        Formats()
        {
            registerFormat (new juce::WavAudioFormat(), true);
            registerFormat (new juce::AiffAudioFormat(), false);
            registerFormat (new juce::FlacAudioFormat(), false);
        }
    };
    static Formats manager;
    return manager;
}

juce::Result checkFolderExists (const juce::File& file)
{
    if (! file.getParentDirectory().isDirectory())
        return juce::Result::fail ("cannot write '" + file.getFullPathName() + "': its folder does not exist");
    return juce::Result::ok();
}
} // namespace

juce::Result openAudioInput (const juce::File& file, std::unique_ptr<juce::AudioFormatReader>& reader)
{
    const auto name = "'" + file.getFullPathName() + "'";
    if (! file.existsAsFile())
        return juce::Result::fail ("cannot read " + name + ": no such file");

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (stream->failedToOpen())
        return juce::Result::fail ("cannot read " + name + ": " + stream->getStatus().getErrorMessage());

    reader.reset (formats().createReaderFor (std::move (stream)));
    if (reader == nullptr)
        return juce::Result::fail ("cannot read " + name + ": not a WAV, AIFF or FLAC file this renderer can decode");

    if (reader->numChannels < 1 || reader->numChannels > kMaxChannels)
        return juce::Result::fail (name + " has " + juce::String (reader->numChannels)
                                   + " channels; 1 to 12 are supported");
    if (reader->sampleRate <= 0.0 || reader->lengthInSamples < 0)
        return juce::Result::fail (name + " has no valid sample rate or length");
    return juce::Result::ok();
}

PendingWavFile::PendingWavFile (const juce::File& targetFile)
    : target (targetFile), temporary (targetFile, juce::TemporaryFile::useHiddenFile)
{
}

juce::Result PendingWavFile::open (double sampleRate, int numChannels, bool floatSamples)
{
    if (auto folder = checkFolderExists (target); folder.failed())
        return folder;

    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
    if (stream->failedToOpen())
        return juce::Result::fail ("cannot write '" + target.getFullPathName() + "': "
                                   + stream->getStatus().getErrorMessage());

    // Float WAV files are written by asking for 32 bits.
    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels),
                                       floatSamples ? 32 : 24, {}, 0));
    if (writer == nullptr)
        return juce::Result::fail ("cannot write a WAV file with " + juce::String (numChannels)
                                   + " channels at " + juce::String (sampleRate) + " Hz");
    stream.release(); // now owned by the writer
    return juce::Result::ok();
}

juce::Result PendingWavFile::commit()
{
    if (writer == nullptr || ! writer->flush())
        return juce::Result::fail ("cannot write '" + target.getFullPathName() + "'");
    writer.reset();
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot move the output into place at '" + target.getFullPathName() + "'");
    return juce::Result::ok();
}

juce::Result writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                           bool floatSamples)
{
    PendingWavFile pending (file);
    if (auto opened = pending.open (sampleRate, audio.getNumChannels(), floatSamples); opened.failed())
        return opened;
    if (! pending.getWriter().writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        return juce::Result::fail ("cannot write '" + file.getFullPathName() + "'");
    return pending.commit();
}

juce::Result writeFileAtomically (const juce::File& file, const juce::MemoryBlock& data)
{
    if (auto folder = checkFolderExists (file); folder.failed())
        return folder;
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    if (! temporary.getFile().replaceWithData (data.getData(), data.getSize())
        || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write '" + file.getFullPathName() + "'");
    return juce::Result::ok();
}
