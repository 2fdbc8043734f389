#include "tests/tools/RendererRun.h"
#include "tools/render/SndfileSource.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>

namespace
{
void appendLittleEndian (juce::MemoryOutputStream& out, std::initializer_list<juce::uint32> words)
{
    for (auto word : words)
        out.writeInt (static_cast<int> (word));
}

/** 152 bytes: a 16-bit stereo WAV of ten frames whose sampler chunk claims 1.85 billion loops
    but holds only one. */
juce::MemoryBlock wavClaimingBillionsOfLoops()
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (144);
    out.write ("WAVEfmt ", 8);
    appendLittleEndian (out, { 16, 0x00020001, 44100, 44100 * 4, 0x00100004 });
    out.write ("smpl", 4);
    appendLittleEndian (out, { 60, 0, 0, 22676, 60, 0, 0, 0, 0x6E6B2800, 0 });
    appendLittleEndian (out, { 0, 0, 0, 9, 0, 0 });
    out.write ("data", 4);
    out.writeInt (40);
    for (int i = 0; i < 20; ++i)
        out.writeShort (static_cast<short> (i * 1000));
    return out.getMemoryBlock();
}

/** The read system calls this thread has made so far, as the kernel counts them. */
juce::int64 readCallsSoFar()
{
    std::ifstream io ("/proc/thread-self/io");
    std::string key;
    juce::int64 value = 0;
    while (io >> key >> value)
        if (key == "syscr:")
            return value;
    return -1;
}

struct Format
{
    const char* extension;
    int format;
};

constexpr Format kFormats[] = {
    { "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 },
    { "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24 },
    { "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16 },
    { "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS },
    { "opus", SF_FORMAT_OGG | SF_FORMAT_OPUS },
    { "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III },
};

/** A valid short file of the format, cut to the first part of its bytes. */
juce::File writeTruncated (const ScratchFolder& scratch, const Format& format, double keptFraction)
{
    const auto file = scratch.file (juce::String ("cut-") + juce::String (keptFraction) + "." + format.extension);
    writeEncoded (file, makeSine (2, 440.0, 0.5f, 24000, 48000.0), 48000.0, format.format);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    bytes.setSize (static_cast<size_t> (static_cast<double> (bytes.getSize()) * keptFraction));
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

/** The renderer's own lines; libmpg123 prints warnings of its own about a damaged MP3 straight to
    stderr, and libsndfile gives no way to quiet it. */
juce::StringArray rendererLinesOf (const juce::String& text)
{
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (text.trim()))
        if (! line.startsWith ("[src/libmpg123/"))
            lines.add (line);
    return lines;
}
} // namespace

// Time would make the test depend on the machine, so the work is bounded by what the kernel
// counts instead: every read system call the reader makes, while it opens the file and while it
// is read to the end its header states. A parser that walked the claimed loops would keep asking
// for more bytes long after the 152 there are; a reader that trusts the claimed length would be
// read for billions of frames.
TEST (RendererDamagedInput, ASamplerChunkClaimingBillionsOfLoopsIsReadInBoundedWork)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("loops.wav");
    const auto bytes = wavClaimingBillionsOfLoops();
    ASSERT_EQ (bytes.getSize(), 152u);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    const auto before = readCallsSoFar();
    ASSERT_GE (before, 0);
    std::unique_ptr<AudioSource> source;
    const auto opened = openAudioSource (file, source);
    if (opened.wasOk())
    {
        EXPECT_LE (source->getLengthInSamples(), 10);
        juce::AudioBuffer<float> block (source->getNumChannels(), 512);
        for (juce::int64 done = 0; done < source->getLengthInSamples(); done += 512)
            ASSERT_TRUE (source->read (block, 512));
    }
    EXPECT_LE (readCallsSoFar() - before, 100) << opened.getErrorMessage();
}

TEST (RendererDamagedInput, ATruncatedFileOfEveryFormatRendersWhatDecodesOrFailsInOneLine)
{
    ScratchFolder scratch;
    for (const auto& format : kFormats)
        for (double kept : { 0.1, 0.5, 0.9 })
        {
            const auto input = writeTruncated (scratch, format, kept);
            const auto output = scratch.file (input.getFileNameWithoutExtension() + "-" + format.extension + ".out.wav");
            const auto run = RendererRun::run ({ "--quiet", "--set", "bypass=1", input.getFullPathName(), output.getFullPathName() });
            const auto context = input.getFileName() + ": " + run.output;
            if (run.exitCode == 0)
            {
                EXPECT_TRUE (output.existsAsFile()) << context;
                continue;
            }
            EXPECT_EQ (rendererLinesOf (run.output).size(), 1) << context;
            EXPECT_TRUE (run.output.contains (input.getFullPathName())) << context;
            EXPECT_FALSE (output.exists()) << context;
        }
    const auto left = scratch.folder.findChildFiles (juce::File::findFiles, false, ".*");
    EXPECT_TRUE (left.isEmpty()) << left.getFirst().getFileName() << " was left behind";
}

TEST (RendererDamagedInput, ABatchSkipsADamagedFileAndRendersTheOthers)
{
    ScratchFolder scratch;
    const auto before = scratch.file ("before.wav"), after = scratch.file ("after.wav");
    writeWav (before, makeNoise (2, 20000, 1), 48000.0);
    writeWav (after, makeNoise (2, 20000, 2), 48000.0);
    for (const auto& format : kFormats)
    {
        const auto damaged = writeTruncated (scratch, format, 0.1);
        const auto folder = scratch.file (juce::String ("out-") + format.extension);
        const auto run = RendererRun::run ({ "--quiet", "--set", "bypass=1", "-o", folder.getFullPathName(),
                                             before.getFullPathName(), damaged.getFullPathName(), after.getFullPathName() });
        EXPECT_TRUE (folder.getChildFile ("before.wav").existsAsFile()) << format.extension << ": " << run.output;
        EXPECT_TRUE (folder.getChildFile ("after.wav").existsAsFile()) << format.extension << ": " << run.output;
        if (! folder.getChildFile (damaged.getFileNameWithoutExtension() + ".wav").existsAsFile())
        {
            EXPECT_NE (run.exitCode, 0) << format.extension;
            EXPECT_TRUE (run.output.contains (damaged.getFullPathName())) << format.extension << ": " << run.output;
        }
    }
}
