// Built with -mavx2 -mfma and reached only through the kernel table once the processor said it
// runs both; like the other such files it uses no inline code of the engine's headers.
#include "dsp/LoudnessLanes.h"

#if VELT_SIMD_X86_LEVELS
    #include <immintrin.h>

namespace velt::loudnessLanes
{
namespace
{
    struct Section
    {
        __m256d b0, b1, b2, a1, a2, s1, s2;

        Section (const double* c, const double* states) noexcept
            : b0 (_mm256_set1_pd (c[0])), b1 (_mm256_set1_pd (c[1])), b2 (_mm256_set1_pd (c[2])),
              a1 (_mm256_set1_pd (c[3])), a2 (_mm256_set1_pd (c[4])), s1 (_mm256_loadu_pd (states)),
              s2 (_mm256_loadu_pd (states + 4))
        {
        }

        __m256d process (__m256d x) noexcept
        {
            const __m256d y = _mm256_fmadd_pd (b0, x, s1);
            s1 = _mm256_fnmadd_pd (a1, y, _mm256_fmadd_pd (b1, x, s2));
            s2 = _mm256_fnmadd_pd (a2, y, _mm256_mul_pd (b2, x));
            return y;
        }

        void store (double* states) const noexcept
        {
            _mm256_storeu_pd (states, s1);
            _mm256_storeu_pd (states + 4, s2);
        }
    };
}

void fourChannelsAvx2 (FourChannels& run, int n) noexcept
{
    Section shelf (run.sections[0], &run.states[0][0][0]), highPass (run.sections[1], &run.states[1][0][0]);
    __m256d energy = _mm256_loadu_pd (run.energy);
    const float *a = run.input[0], *b = run.input[1], *c = run.input[2], *d = run.input[3];
    for (int i = 0; i < n; ++i)
    {
        const __m256d x = _mm256_cvtps_pd (_mm_setr_ps (a[i], b[i], c[i], d[i]));
        const __m256d y = highPass.process (shelf.process (x));
        energy = _mm256_fmadd_pd (y, y, energy);
    }
    shelf.store (&run.states[0][0][0]);
    highPass.store (&run.states[1][0][0]);
    _mm256_storeu_pd (run.energy, energy);
}
} // namespace velt::loudnessLanes
#endif
