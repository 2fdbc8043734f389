// Built with -mavx2 -mfma and reached only through the kernel table once the processor said it
// runs both. It reads the sections and states as data and uses no inline function of the
// engine's headers, whose copies compiled here the linker might keep for the whole program.
#include "dsp/ColourFilterKernels.h"

#if VELT_SIMD_X86_LEVELS
    #include "dsp/OnePole.h"
    #include "dsp/SaturationAvx2.h"

    #include <immintrin.h>

namespace velt::colourFilters
{
namespace
{
    /** A transposed direct form II section with y = b0 x + s1 put into the state updates:
        s1' = c1 x - a1 s1 + s2 and s2' = c2 x - a2 s1, with c1 = b1 - a1 b0 and c2 = b2 - a2 b0.
        s1 then waits on one fused product of its own instead of on y, a product and two sums. */
    struct Section
    {
        __m128d b0, c1, c2, a1, a2, s1, s2;
    };

    [[gnu::always_inline]] inline Section loaded (const PairBiquad& c, const StereoBiquadState& s) noexcept
    {
        return { c.b0.v, _mm_fnmadd_pd (c.a1.v, c.b0.v, c.b1.v), _mm_fnmadd_pd (c.a2.v, c.b0.v, c.b2.v), c.a1.v, c.a2.v, s.s1.v, s.s2.v };
    }

    [[gnu::always_inline]] inline void store (const Section& section, StereoBiquadState& s) noexcept
    {
        s.s1.v = section.s1;
        s.s2.v = section.s2;
    }

    [[gnu::always_inline]] inline __m128d filtered (Section& s, __m128d x) noexcept
    {
        const __m128d y = _mm_add_pd (_mm_mul_pd (s.b0, x), s.s1);
        const __m128d s1 = _mm_fnmadd_pd (s.a1, s.s1, _mm_fmadd_pd (s.c1, x, s.s2));
        s.s2 = _mm_fnmadd_pd (s.a2, s.s1, _mm_mul_pd (s.c2, x));
        s.s1 = s1;
        return y;
    }

    [[gnu::always_inline]] inline __m128d roundedToFloat (__m128d x) noexcept { return _mm_cvtps_pd (_mm_cvtpd_ps (x)); }

    template <int count>
    struct Cascade
    {
        Section sections[count];

        explicit Cascade (const SectionRun& run) noexcept
        {
            for (int k = 0; k < count; ++k)
                sections[k] = loaded (run.sections[k], run.states[k]);
        }

        void storeStates (const SectionRun& run) const noexcept
        {
            for (int k = 0; k < count; ++k)
                store (sections[k], run.states[k]);
        }

        [[gnu::always_inline]] __m128d filteredAndRounded (__m128d x) noexcept
        {
            for (int k = 0; k < count; ++k)
                x = filtered (sections[k], x);
            return roundedToFloat (x);
        }
    };

    template <int count>
    void sectionsInSeries (const SectionRun& run, double* lanes, int n) noexcept
    {
        Cascade<count> cascade (run);
        for (int i = 0; i < n; ++i)
            _mm_storeu_pd (lanes + 2 * i, cascade.filteredAndRounded (_mm_loadu_pd (lanes + 2 * i)));
        cascade.storeStates (run);
    }

    /** The saturation takes two filtered pairs at a time, so that its long chains of products
        fill the units a section's recurrence leaves idle while it waits on itself. */
    template <int count>
    void sectionsInSeriesThenSaturated (const SectionRun& run, double* lanes, int n) noexcept
    {
        using namespace saturation::avx2;
        const Shape shape = shapeOf (*run.thenSaturate);
        Cascade<count> cascade (run);
        int i = 0;
        for (; i + 2 <= n; i += 2)
        {
            const __m128d first = cascade.filteredAndRounded (_mm_loadu_pd (lanes + 2 * i));
            const __m128d second = cascade.filteredAndRounded (_mm_loadu_pd (lanes + 2 * i + 2));
            _mm256_storeu_pd (lanes + 2 * i, saturated (shape, _mm256_set_m128d (second, first)));
        }
        if (i < n)
        {
            const __m128d last = cascade.filteredAndRounded (_mm_loadu_pd (lanes + 2 * i));
            _mm_storeu_pd (lanes + 2 * i, _mm256_castpd256_pd128 (saturated (shape, _mm256_set_m128d (_mm_setzero_pd(), last))));
        }
        cascade.storeStates (run);
    }

    template <int count>
    void runOf (const SectionRun& run, double* lanes, int n) noexcept
    {
        if (run.thenSaturate != nullptr)
            sectionsInSeriesThenSaturated<count> (run, lanes, n);
        else
            sectionsInSeries<count> (run, lanes, n);
    }

    /** The larger magnitude of the pair's two lanes as a float, in the low two lanes. */
    [[gnu::always_inline]] inline __m128 largestMagnitude (__m128d x) noexcept
    {
        const __m128d magnitudes = _mm_andnot_pd (_mm_set1_pd (-0.0), x);
        return _mm_cvtpd_ps (_mm_max_pd (magnitudes, _mm_permute_pd (magnitudes, 1)));
    }
}

void sectionsFma (const SectionRun& run, Double2* samples, int n) noexcept
{
    static_assert (maxSections == 3);
    double* lanes = reinterpret_cast<double*> (samples);
    if (run.count == 1)
        runOf<1> (run, lanes, n);
    else if (run.count == 2)
        runOf<2> (run, lanes, n);
    else
        runOf<3> (run, lanes, n);
}

void tapeHighBandFma (TapeHighBand& band, Double2* samples, int n) noexcept
{
    Section shelf = loaded (band.shelf, band.shelfState), dc = loaded (band.highPass, band.highPassState);
    const __m128d split = band.splitCoefficient.v;
    __m128d low1 = band.split1.v, low2 = band.split2.v;
    // The follower runs in float as the plain one does, the same in the low two lanes, so that
    // the gain widens straight into a pair.
    const __m128 attack = _mm_set1_ps (band.attack), release = _mm_set1_ps (band.release);
    const __m128 gainCoefficient = _mm_set1_ps (band.gainCoefficient), one = _mm_set1_ps (1.0f);
    const float drivePercent = band.drivePercent;
    __m128 envelope = _mm_set1_ps (band.envelope), gain = _mm_set1_ps (band.gain);
    double* lanes = reinterpret_cast<double*> (samples);
    for (int i = 0; i < n; ++i)
    {
        const __m128d saturated = _mm_loadu_pd (lanes + 2 * i);
        low1 = _mm_fmadd_pd (split, _mm_sub_pd (saturated, low1), low1);
        low2 = _mm_fmadd_pd (split, _mm_sub_pd (low1, low2), low2);
        const __m128d high = _mm_sub_pd (saturated, low2);

        // The attack while the detected level lies above the envelope; where the two are equal
        // the step is zero with either coefficient.
        const __m128 step = _mm_sub_ps (largestMagnitude (high), envelope);
        envelope = _mm_fmadd_ps (_mm_blendv_ps (attack, release, step), step, envelope);
        const float level = _mm_cvtss_f32 (envelope);
        const __m128 target = level < quietHighBand ? one : _mm_set1_ps (loudHighBandTarget (drivePercent, level));
        gain = _mm_fmadd_ps (gainCoefficient, _mm_sub_ps (target, gain), gain);

        const __m128d recombined = _mm_fmadd_pd (_mm_cvtps_pd (gain), high, low2);
        _mm_storeu_pd (lanes + 2 * i, roundedToFloat (filtered (dc, filtered (shelf, recombined))));
    }
    // The envelope sinks by at most the release per sample, which takes far longer than a run to
    // carry it from the tiny level into the denormal range, so one flush a run keeps it out; below
    // the quiet level its exact value does not reach the output.
    const float level = _mm_cvtss_f32 (envelope);
    band.envelope = level < tinyLevel && level > -tinyLevel ? 0.0f : level;
    band.gain = _mm_cvtss_f32 (gain);
    band.split1.v = low1;
    band.split2.v = low2;
    store (shelf, band.shelfState);
    store (dc, band.highPassState);
}
} // namespace velt::colourFilters
#endif
