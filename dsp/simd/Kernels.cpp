#include "dsp/simd/Kernels.h"

#include "dsp/FftPasses.h"
#include "dsp/simd/Target.h"

namespace velt::simd
{
namespace
{
    const Kernels buildPath { targetName, fftPasses::fourLanes };
#if VELT_SIMD_X86_LEVELS
    const Kernels avx { "avx", fftPasses::eightLanesAvx };

    bool runsAvx() noexcept { return __builtin_cpu_supports ("avx"); }
#endif
}

const Kernels& kernelsForThisMachine() noexcept
{
#if VELT_SIMD_X86_LEVELS
    if (runsAvx())
        return avx;
#endif
    return buildPath;
}

std::vector<const Kernels*> runnableKernels()
{
    std::vector<const Kernels*> sets { &buildPath };
#if VELT_SIMD_X86_LEVELS
    if (runsAvx())
        sets.push_back (&avx);
#endif
    return sets;
}
} // namespace velt::simd
