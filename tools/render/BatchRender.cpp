#include "tools/render/BatchRender.h"

#include "tools/render/ProcessorSetup.h"
#include "tools/render/ProgressBar.h"
#include "tools/render/RenderJob.h"
#include "tools/render/RenderReport.h"

#include <atomic>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
constexpr int kPollMilliseconds = 10;
constexpr int kExitFailed = 1;
constexpr int kExitBadSettings = 2;

struct BatchEntry
{
    RenderTargets targets;
    juce::int64 length = 0;
    std::unique_ptr<RenderJob> job;
    std::atomic<double> progress { 0.0 };
    std::atomic<bool> rendered { false };
    juce::Result outcome = juce::Result::ok();
    juce::String summary;

    bool waiting() const { return outcome.wasOk() && job == nullptr && summary.isEmpty(); }
};

using Entries = std::vector<std::unique_ptr<BatchEntry>>;

void report (const juce::String& message) { std::cerr << "veltrane-render: " << message << std::endl; }

void failEntry (BatchEntry& entry, const juce::Result& outcome)
{
    entry.outcome = outcome;
    entry.job.reset();
    entry.length = 0; // leaves the overall progress
    report (outcome.getErrorMessage());
}

juce::Result prepareFolder (const juce::File& folder)
{
    const auto name = "'" + folder.getFullPathName() + "'";
    if (folder.existsAsFile())
        return juce::Result::fail ("the output folder " + name + " is a file");
    if (auto created = folder.createDirectory(); created.failed())
        return juce::Result::fail ("cannot create the output folder " + name + ": " + created.getErrorMessage());

    const auto probe = folder.getNonexistentChildFile (".veltrane-write-check", ".tmp", false);
    const bool writable = probe.replaceWithText ("") && probe.deleteFile();
    return writable ? juce::Result::ok() : juce::Result::fail ("cannot write to the output folder " + name);
}

/** Applies the single-file rules to one entry of the batch, and reads the input's length. */
juce::Result checkTargets (const RenderTargets& targets, const Entries& earlier, const RenderRequest& request,
                           juce::int64& length)
{
    const auto& input = targets.input;
    if (targets.output == input)
        return juce::Result::fail ("'" + input.getFullPathName() + "': OUTPUT must not be the INPUT file");
    for (const auto& entry : earlier)
        if (entry->targets.output == targets.output)
            return juce::Result::fail ("'" + input.getFullPathName() + "' would write '" + targets.output.getFullPathName()
                                       + "' as '" + entry->targets.input.getFullPathName() + "' does");
    if (! request.overwrite)
        for (const auto& file : { targets.output, targets.plot })
            if (file.exists())
                return juce::Result::fail ("'" + file.getFullPathName() + "' exists (--overwrite replaces it)");

    std::unique_ptr<juce::AudioFormatReader> reader;
    if (auto opened = openAudioInput (input, reader); opened.failed())
        return opened;
    length = reader->lengthInSamples;
    return juce::Result::ok();
}

Entries planEntries (const RenderRequest& request)
{
    Entries entries;
    for (const auto& input : request.batchInputs)
    {
        auto entry = std::make_unique<BatchEntry>();
        entry->targets.input = input;
        entry->targets.output = request.outputFolder.getChildFile (input.getFileNameWithoutExtension() + ".wav");
        if (request.plots)
            entry->targets.plot = entry->targets.output.withFileExtension ("png");

        if (auto checked = checkTargets (entry->targets, entries, request, entry->length); checked.failed())
            failEntry (*entry, checked);
        entries.push_back (std::move (entry));
    }
    return entries;
}

int threadCount (const RenderRequest& request, size_t files)
{
    const int cores = juce::SystemStats::getNumCpus();
    const int wanted = request.jobs > 0 ? std::min (request.jobs, cores) : cores;
    return std::clamp (wanted, 1, static_cast<int> (std::max<size_t> (files, 1)));
}

class BatchRunner
{
public:
    BatchRunner (const RenderRequest& renderRequest, Entries& batchEntries)
        : request (renderRequest), entries (batchEntries), threads (threadCount (renderRequest, batchEntries.size())), pool (threads)
    {
    }

    /** Renders everything; fails only when the settings cannot be applied. */
    juce::Result run()
    {
        ProgressBar bar (! request.quiet);
        for (;;)
        {
            if (alive < threads)
                if (auto started = startWave(); started.failed())
                    return started;
            finishRendered();
            bar.update (progress());
            if (alive == 0 && nextWaiting() == entries.size())
                return juce::Result::ok();
            juce::Thread::sleep (kPollMilliseconds);
        }
    }

private:
    size_t nextWaiting() const
    {
        size_t i = 0;
        while (i < entries.size() && ! entries[i]->waiting())
            ++i;
        return i;
    }

    /** Sets up as many processors as keep every thread busy and one more round queued, on this
        (the message) thread, and hands them to the pool. */
    juce::Result startWave()
    {
        std::vector<BatchEntry*> wave;
        std::vector<OrvaleVeltraneProcessor*> processors;
        for (size_t i = nextWaiting(); i < entries.size() && alive + static_cast<int> (wave.size()) < 2 * threads; ++i)
        {
            auto& entry = *entries[i];
            if (! entry.waiting())
                continue;
            entry.job = std::make_unique<RenderJob> (entry.targets, request);
            if (auto opened = entry.job->open(); opened.failed())
            {
                failEntry (entry, opened);
                continue;
            }
            wave.push_back (&entry);
            processors.push_back (&entry.job->getProcessor());
        }
        if (wave.empty())
            return juce::Result::ok();

        if (auto applied = applySettings (processors, request); applied.failed())
            return applied;
        for (auto* entry : wave)
            if (auto automated = entry->job->setUpAutomation(); automated.failed())
                return automated;

        // Scoring reads the whole file, so it runs beside the other renders; each file gets the
        // fundamental its own material repeats at.
        for (auto* entry : wave)
            pool.addJob ([entry, gridAuto = request.gridAuto]
                         {
                             entry->outcome = gridAuto ? entry->job->fitGrid() : juce::Result::ok();
                             if (entry->outcome.wasOk())
                                 entry->outcome = entry->job->render ([entry] (double fraction)
                                                                      { entry->progress = fraction; });
                             entry->rendered = true;
                         });
        alive += static_cast<int> (wave.size());
        return juce::Result::ok();
    }

    void finishRendered()
    {
        for (auto& entry : entries)
        {
            if (entry->job == nullptr || ! entry->rendered)
                continue;
            --alive;
            if (entry->outcome.wasOk())
                entry->outcome = entry->job->finish();
            if (entry->outcome.failed())
            {
                failEntry (*entry, entry->outcome);
                continue;
            }
            const auto& fit = entry->job->getGridFit();
            if (fit)
                std::cerr << entry->targets.input.getFileName() << ": grid scores\n" << describeGridFit (*fit);
            entry->summary = (fit ? describeGridChoice (*fit) + ", " : juce::String())
                             + summariseRender (entry->job->getAnalysis());
            entry->job.reset();
        }
    }

    double progress() const
    {
        double done = 0.0, total = 0.0;
        for (const auto& entry : entries)
        {
            done += entry->progress * static_cast<double> (entry->length);
            total += static_cast<double> (entry->length);
        }
        return total > 0.0 ? done / total : 1.0;
    }

    const RenderRequest& request;
    Entries& entries;
    const int threads;
    int alive = 0;
    juce::ThreadPool pool;
};

int printSummaries (const Entries& entries)
{
    int failed = 0;
    for (const auto& entry : entries)
    {
        const auto name = entry->targets.input.getFileName();
        if (entry->outcome.failed())
            ++failed;
        std::cerr << name << ": " << (entry->outcome.failed() ? "failed, " + entry->outcome.getErrorMessage() : entry->summary)
                  << std::endl;
    }
    std::cerr << "rendered " << entries.size() - static_cast<size_t> (failed) << " of " << entries.size()
              << " files" << std::endl;
    return failed > 0 ? kExitFailed : 0;
}
} // namespace

int renderBatch (const RenderRequest& request)
{
    if (auto folder = prepareFolder (request.outputFolder); folder.failed())
    {
        report (folder.getErrorMessage());
        return kExitFailed;
    }

    auto entries = planEntries (request);
    if (auto run = BatchRunner (request, entries).run(); run.failed())
    {
        report (run.getErrorMessage());
        return kExitBadSettings;
    }
    return printSummaries (entries);
}
