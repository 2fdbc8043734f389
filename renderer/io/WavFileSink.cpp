#include "renderer/io/WavFileSink.h"

#include "renderer/io/AtomicFileStream.h"
#include "renderer/io/BlockWriter.h"
#include "renderer/io/FullScaleInts.h"
#include "renderer/io/Int24Packing.h"
#include "renderer/io/Interleaving.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <vector>

#if ! JUCE_LITTLE_ENDIAN
    #error "the packed WAV sink writes the machine's floats and ints as they are, which WAV holds little-endian"
#endif

namespace
{
/** From this many bytes of samples on, JUCE's writer makes an RF64 file. */
constexpr juce::uint64 kRf64Bytes = 0x100000000ULL;
/** The samples reach the file in pieces about this large rather than one call per block. */
constexpr size_t kFlushBytes = 1 << 18;

std::unique_ptr<juce::AudioFormatWriter> createJuceWriter (juce::OutputStream* stream, const SinkSettings& settings)
{
    // Float WAV files are written by asking for 32 bits.
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatWriter> (wav.createWriterFor (
        stream, settings.sampleRate, static_cast<unsigned int> (settings.numChannels), settings.floatSamples ? 32 : 24, {}, 0));
}

juce::Result describeUnwritable (const SinkSettings& settings)
{
    return juce::Result::fail ("cannot write a WAV file with " + juce::String (settings.numChannels) + " channels at "
                               + juce::String (settings.sampleRate) + " Hz");
}

juce::Result describeFailure (const AtomicFile& file)
{
    if (file.hasFailed())
        return file.getStatus();
    return juce::Result::fail ("cannot write '" + file.getTarget().getFullPathName() + "'");
}

juce::uint32 getLittleEndian32 (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
}

/** The low 32 bits, as JUCE's writer stores its sizes. */
void putLittleEndian32 (juce::MemoryBlock& block, size_t offset, juce::uint64 value)
{
    const auto word = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (value));
    std::memcpy (static_cast<char*> (block.getData()) + offset, &word, sizeof word);
}

/** Writes the bytes JUCE's writer would, with the samples converted and packed here in one buffer
    rather than one sample at a time: the header JUCE's writer makes for an empty file, then the
    samples, then the header again with their length, and the pad byte of an odd length. */
class PackedWavSink final : public AudioSink
{
public:
    PackedWavSink (std::unique_ptr<AtomicFile> atomicFile, const juce::MemoryBlock& emptyHeader, const SinkSettings& settings)
        : file (std::move (atomicFile)), header (emptyHeader), floatSamples (settings.floatSamples),
          sampleBytes (settings.floatSamples ? 4 : 3)
    {
        const auto blockSamples = static_cast<size_t> (settings.numChannels) * static_cast<size_t> (settings.maxBlockSize);
        interleaved.resize (blockSamples);
        if (! floatSamples)
            fullScale.resize (blockSamples);
        pending.resize (kFlushBytes + blockSamples * sampleBytes + kInt24PackingSlack);
        file->write (header.getData(), header.getSize());
    }

    bool write (const juce::AudioBuffer<float>& block, int first, int count) override
    {
        const auto channels = static_cast<size_t> (block.getNumChannels());
        unsigned char* destination = pending.data() + pendingBytes;
        const int packed = floatSamples || channels != 2
                               ? 0
                               : packStereoFullScaleInt24 (block.getReadPointer (0, first), block.getReadPointer (1, first),
                                                           count, destination);
        const auto rest = static_cast<size_t> (count - packed) * channels;
        jassert (rest <= interleaved.size());
        destination += static_cast<size_t> (packed) * channels * sampleBytes;
        interleave (block, first + packed, count - packed, interleaved.data());
        if (floatSamples)
            std::memcpy (destination, interleaved.data(), rest * sizeof (float));
        else
        {
            convertToFullScaleInts (interleaved.data(), fullScale.data(), static_cast<int> (rest));
            packInt24 (fullScale.data(), rest, destination);
        }
        const auto bytes = static_cast<size_t> (count) * channels * sampleBytes;
        pendingBytes += bytes;
        dataBytes += bytes;
        return pendingBytes < kFlushBytes || flush();
    }

    juce::Result describeWriteFailure() const override { return describeFailure (*file); }

    juce::Result commit() override
    {
        if ((dataBytes & 1) != 0)
            pending[pendingBytes++] = 0;
        flush();
        // The empty file's header holds the lengths that do not count the samples.
        jassert (dataBytes < kRf64Bytes && header.getSize() >= 12);
        const size_t riffSizeAt = 4, dataSizeAt = header.getSize() - 4;
        putLittleEndian32 (header, riffSizeAt, getLittleEndian32 (header, riffSizeAt) + dataBytes + (dataBytes & 1));
        putLittleEndian32 (header, dataSizeAt, dataBytes);
        if (file->seek (0, SEEK_SET) == 0)
            file->write (header.getData(), header.getSize());
        return file->commit();
    }

private:
    bool flush()
    {
        const bool written = file->write (pending.data(), pendingBytes);
        pendingBytes = 0;
        return written;
    }

    std::unique_ptr<AtomicFile> file;
    juce::MemoryBlock header;
    bool floatSamples;
    size_t sampleBytes;
    std::vector<float> interleaved;
    std::vector<int> fullScale;
    std::vector<unsigned char> pending;
    size_t pendingBytes = 0;
    juce::uint64 dataBytes = 0;
};

/** JUCE's own writer, for files of RF64 size, whose header it alone makes. */
class JuceWavSink final : public AudioSink
{
public:
    JuceWavSink (std::unique_ptr<AtomicFile> atomicFile, std::unique_ptr<juce::AudioFormatWriter> formatWriter,
                 int numChannels, int maxBlockSize)
        : file (std::move (atomicFile)), writer (std::move (formatWriter)), blocks (*writer, numChannels, maxBlockSize)
    {
    }

    bool write (const juce::AudioBuffer<float>& block, int first, int count) override
    {
        return blocks.write (block, first, count);
    }

    juce::Result describeWriteFailure() const override { return describeFailure (*file); }

    juce::Result commit() override
    {
        // The writer completes the header as it goes; whether that reached the file, the file knows.
        writer.reset();
        return file->commit();
    }

private:
    std::unique_ptr<AtomicFile> file;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    BlockWriter blocks;
};

juce::Result openJuceWavSink (std::unique_ptr<AtomicFile> file, const SinkSettings& settings, std::unique_ptr<AudioSink>& sink)
{
    auto stream = std::make_unique<AtomicFileStream> (*file);
    auto writer = createJuceWriter (stream.get(), settings);
    if (writer == nullptr)
        return describeUnwritable (settings);
    stream.release(); // now owned by the writer
    sink = std::make_unique<JuceWavSink> (std::move (file), std::move (writer), settings.numChannels, settings.maxBlockSize);
    return juce::Result::ok();
}
} // namespace

juce::Result openWavSink (const juce::File& target, const OutputFormat&, const SinkSettings& settings,
                          std::unique_ptr<AudioSink>& sink)
{
    auto file = std::make_unique<AtomicFile>();
    if (auto opened = file->open (target); opened.failed())
        return opened;

    const auto dataBytes = static_cast<juce::uint64> (std::max<juce::int64> (settings.lengthInSamples, 0))
                           * static_cast<juce::uint64> (settings.numChannels) * (settings.floatSamples ? 4u : 3u);
    if (dataBytes >= kRf64Bytes)
        return openJuceWavSink (std::move (file), settings, sink);

    juce::MemoryBlock emptyHeader;
    {
        auto stream = std::make_unique<juce::MemoryOutputStream> (emptyHeader, false);
        auto writer = createJuceWriter (stream.get(), settings);
        if (writer == nullptr)
            return describeUnwritable (settings);
        stream.release(); // now owned by the writer, which writes the header again as it closes
    }
    sink = std::make_unique<PackedWavSink> (std::move (file), emptyHeader, settings);
    return juce::Result::ok();
}
