// Runs every equivalence case through the engine this program is linked with, the shipped one
// or its plain build, on a kernel set chosen by name, and writes what comes out block by block.
//   veltrane_engine_cases --kernels            the names of the sets this processor runs
//   veltrane_engine_cases KERNELS OUTPUT-FILE [SECONDS]
// SECONDS keeps each case to the blocks that start within its first seconds, for an emulator.

#include "dsp/ZaduvidaEngine.h"
#include "dsp/simd/Kernels.h"
#include "tests/dsp/equivalence/BlockOutput.h"
#include "tests/dsp/equivalence/EngineCases.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
const velt::simd::Kernels* kernelsNamed (const char* name)
{
    for (const velt::simd::Kernels* kernels : velt::simd::runnableKernels())
        if (std::strcmp (kernels->name, name) == 0)
            return kernels;
    return nullptr;
}

void start (velt::ZaduvidaEngine& engine, double rate, const velt::simd::Kernels& kernels)
{
    engine.prepare (rate, kernels);
    engine.reset();
}

/** Runs the case as a host runs the engine: the block's settings, then the block. */
void run (const EngineCase& c, const velt::simd::Kernels& kernels, double seconds, CaseFileWriter& out)
{
    const double framesKept = seconds * c.sampleRate;
    auto engine = std::make_unique<velt::ZaduvidaEngine>();
    start (*engine, c.sampleRate, kernels);
    StereoMaterial audio = c.material;
    out.beginCase (c.name);
    size_t first = 0;
    for (const CaseBlock& block : c.blocks)
    {
        if (static_cast<double> (first) >= framesKept)
            break;
        if (block.prepareRate > 0.0)
            start (*engine, block.prepareRate, kernels);
        engine->setParameters (block.settings);
        float* left = audio.left.data() + first;
        float* right = audio.right.data() + first;
        engine->process (left, right, block.length);
        out.write (blockOutput (engine->getMeterValues(), left, right, block.length));
        first += static_cast<size_t> (block.length);
    }
    out.endCase();
}
}

int main (int argc, char** argv)
{
    if (argc == 2 && std::strcmp (argv[1], "--kernels") == 0)
    {
        for (const velt::simd::Kernels* kernels : velt::simd::runnableKernels())
            std::printf ("%s\n", kernels->name);
        return 0;
    }
    if (argc != 3 && argc != 4)
    {
        std::fprintf (stderr, "usage: %s --kernels | KERNELS OUTPUT-FILE [SECONDS]\n", argv[0]);
        return 2;
    }
    const velt::simd::Kernels* kernels = kernelsNamed (argv[1]);
    if (kernels == nullptr)
    {
        std::fprintf (stderr, "no kernel set '%s' runs here\n", argv[1]);
        return 2;
    }
    CaseFileWriter out (argv[2]);
    if (! out.isOpen())
    {
        std::fprintf (stderr, "cannot write %s\n", argv[2]);
        return 2;
    }
    const double seconds = argc == 4 ? std::atof (argv[3]) : 1e9;
    for (const auto& makeCase : engineCases())
        run (makeCase(), *kernels, seconds, out);
    return 0;
}
