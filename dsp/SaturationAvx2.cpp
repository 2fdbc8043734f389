// Built with -mavx2 -mfma and reached only through the kernel table once the processor said it
// runs both. It reads the saturator as data and uses no inline function of the engine's headers,
// whose copies compiled here the linker might keep for the whole program.
#include "dsp/SaturationKernels.h"

#if VELT_SIMD_X86_LEVELS
    #include "dsp/SaturationAvx2.h"

namespace velt::saturation
{
void fourLanesAvx2 (const BiasedSaturator& saturator, Double2* samples, int n) noexcept
{
    using namespace avx2;
    const Shape s = shapeOf (saturator);
    double* lanes = reinterpret_cast<double*> (samples);
    int i = 0;
    for (; i + 2 <= n; i += 2)
        _mm256_storeu_pd (lanes + 2 * i, saturated (s, _mm256_loadu_pd (lanes + 2 * i)));
    if (i < n)
    {
        const __m256d last = _mm256_insertf128_pd (_mm256_setzero_pd(), _mm_loadu_pd (lanes + 2 * i), 0);
        _mm_storeu_pd (lanes + 2 * i, _mm256_castpd256_pd128 (saturated (s, last)));
    }
}
} // namespace velt::saturation
#endif
