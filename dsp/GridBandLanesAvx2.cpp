// Built with -mavx2 -mfma and reached only through the kernel table once the processor said it
// runs both. Everything here stays in this file on purpose: an inline function of a shared
// header used here would be compiled for AVX2 too, and the linker may keep that copy for the
// whole program, processors without AVX included. So the code below touches the engine's
// records only as data and calls out of line for the rare design events.
#include "dsp/GridBandLanes.h"

#if VELT_SIMD_X86_LEVELS
    #include "dsp/GridBandThresholds.h"
    #include "dsp/OnePole.h"

    #include <immintrin.h>

    #include <cfloat>

namespace velt::gridLanes
{
namespace
{
    constexpr int width = 8;

    struct Rules
    {
        __m256 zero, tiny, magnitude, one, attack, release, maxCut, activation, deactivation, redesignStep, negatedAmount, unreached;
    };

    Rules rulesOf (const GridRunLanes& run) noexcept
    {
        return { _mm256_setzero_ps(),
                 _mm256_set1_ps (tinyLevel),
                 _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)),
                 _mm256_set1_ps (1.0f),
                 _mm256_set1_ps (run.attack),
                 _mm256_set1_ps (run.release),
                 _mm256_max_ps (_mm256_set1_ps (run.maxCut), _mm256_setzero_ps()), // no -0 either
                 _mm256_set1_ps (gridBand::activationCutDb),
                 _mm256_set1_ps (gridBand::deactivationCutDb),
                 _mm256_set1_ps (gridBand::redesignStepDb),
                 _mm256_set1_ps (-run.amount),
                 _mm256_set1_ps (FLT_MAX) };
    }

    /** The run's arrays, copied out of it so that the compiler keeps them in registers across
        the calls for the rare design events, which could write the run otherwise. */
    struct Arrays
    {
        unsigned char* bandRecords;
        const uint32_t* offsets;
        float *cut, *designed, *active;
        const float *target, *high;
        int32_t* scaleKeys;
        double* scaledSections;
        int laneCount;
    };

    Arrays arraysOf (const GridRunLanes& run) noexcept
    {
        return { run.bandRecords, run.recordOffsets, run.cut,       run.designed,       run.active,
                 run.target,      run.high,          run.scaleKeys, run.scaledSections, run.laneCount };
    }

    /** Eight neighbouring live bands: where their records are and their moving values. */
    struct Group
    {
        unsigned char* bandRecords;
        const uint32_t* offsets;
        float* designedAt;
        __m256 cut, designed, target, active, high;

        GridDynamicEq::Band& band (int lane) const noexcept
        {
            return *reinterpret_cast<GridDynamicEq::Band*> (bandRecords + offsets[lane]);
        }
    };

    // The four-lane kernel's cut motion with each rounding the same, shortened where it is one
    // chain from a cut to the next. The cut moves by the products of cut - target, the exact
    // negatives of the four-lane kernel's, both formed while the direction is told; the target
    // can so stay in memory. The snap to zero below tinyLevel goes beside the clamp: below
    // tinyLevel, negative cuts included, the two agree on +0; above it the snap keeps the cut,
    // and the clamp's floor cannot act as the rules raise maxCut to +0.
    [[gnu::always_inline]] inline __m256 movedCuts (__m256 cut, __m256 target, __m256 rise, const Rules& r) noexcept
    {
        const __m256 away = _mm256_sub_ps (cut, target);
        const __m256 rising = _mm256_cmp_ps (away, r.zero, _CMP_LT_OQ);
        cut = _mm256_sub_ps (cut, _mm256_blendv_ps (_mm256_mul_ps (away, r.release), _mm256_mul_ps (away, rise), rising));
        return _mm256_andnot_ps (_mm256_cmp_ps (cut, r.tiny, _CMP_LT_OQ), _mm256_min_ps (cut, r.maxCut));
    }

    [[gnu::noinline]] void applyEvents (unsigned char* bandRecords, const uint32_t* offsets, float* designed, __m256 gain,
                                        int deactivateBits, int redesignBits) noexcept
    {
        alignas (32) float gains[width];
        GridDynamicEq::Band* records[width];
        for (int g = 0; g < width; ++g)
            records[g] = reinterpret_cast<GridDynamicEq::Band*> (bandRecords + offsets[g]);
        _mm256_store_ps (gains, gain);
        applyDesignEvents (records, width, designed, gains, deactivateBits, redesignBits);
    }

    // The sections of a group run with each one's b0 divided out, so that the sample passes
    // from section to section through one add. The sample inside the group, u, is the true one
    // over the product Q of the b0 of the filtering sections before it; the group's output is
    // Q u. The states stay those of the true sections, so that a redesign or a section that
    // starts or stops filtering moves no other section's state: the coefficients scaled by the
    // products are worked out again instead, for the group alone. One section in its lane's
    // scaled form:
    //   [b1 Q_in, b1 Q_in, b2 Q_in, b2 Q_in], [a1 Q_out, a1 Q_out, a2 Q_out, a2 Q_out],
    //   [1 / Q_out, 1 / Q_out], with Q_out = Q_in b0.
    // The lanes are 16-byte aligned, so the pairs in them load aligned.
    constexpr int numeratorAt = 0, feedbackAt = 4, inverseGainAt = 8;
    constexpr int groupGainAt = 10; // the group's Q, in the group's first lane

    [[gnu::noinline]] void scaleSections (unsigned char* bandRecords, const uint32_t* offsets, double* scaled, int bits) noexcept
    {
        __m128d gain = _mm_set1_pd (1.0);
        for (int g = 0; g < width; ++g)
        {
            if ((bits >> g & 1) == 0)
                continue;
            const PairBiquad& c = reinterpret_cast<GridDynamicEq::Band*> (bandRecords + offsets[g])->coefficients;
            double* lane = scaled + g * GridDynamicEq::scaledSectionDoubles;
            const __m128d gainIn = gain;
            gain = _mm_mul_pd (gainIn, c.b0.v);
            _mm256_storeu_pd (lane + numeratorAt, _mm256_set_m128d (_mm_mul_pd (c.b2.v, gainIn), _mm_mul_pd (c.b1.v, gainIn)));
            _mm256_storeu_pd (lane + feedbackAt, _mm256_set_m128d (_mm_mul_pd (c.a2.v, gain), _mm_mul_pd (c.a1.v, gain)));
            _mm_storeu_pd (lane + inverseGainAt, _mm_div_pd (_mm_set1_pd (1.0), gain));
        }
        _mm_storeu_pd (scaled + groupGainAt, gain);
    }

    // The low half through integer casts, which cost nothing: from the plain cast GCC keeps the
    // product's memory operand a load of its own.
    [[gnu::always_inline]] inline __m128d lowPair (__m256d v) noexcept
    {
        return _mm_castsi128_pd (_mm256_castsi256_si128 (_mm256_castpd_si256 (v)));
    }

    /** One section on u, both channels, given as [u, u] too, with its state [s1, s2] in a
        register; returns the next u. The state's products fuse as the unscaled section's did. */
    [[gnu::always_inline]] inline __m128d section (__m256d& state, const double* scaled, __m128d u, __m256d& uu) noexcept
    {
        const __m128d next = _mm_add_pd (u, _mm_mul_pd (_mm_load_pd (scaled + inverseGainAt), lowPair (state)));
        __m256d s = _mm256_permute2f128_pd (state, state, 0x81); // [s2, 0]
        s = _mm256_fmadd_pd (_mm256_loadu_pd (scaled + numeratorAt), uu, s);
        uu = _mm256_insertf128_pd (_mm256_castpd128_pd256 (next), next, 1);
        state = _mm256_fnmadd_pd (_mm256_loadu_pd (scaled + feedbackAt), uu, s);
        return next;
    }

    /** The sections of the group that filter on the pair x, sectionOf (g, u, uu) running lane
        g's. Where every band of the group cuts, as on a dense grid, the sections go in a
        straight line; otherwise each is tested by a constant bit, so that states held in
        registers stay there. */
    template <typename SectionOf>
    [[gnu::always_inline]] inline __m128d filterPair (const double* scaled, int bits, __m128d x, SectionOf&& sectionOf) noexcept
    {
        __m256d xx = _mm256_insertf128_pd (_mm256_castpd128_pd256 (x), x, 1);
        if (__builtin_expect (bits == 0xff, 1))
        {
            for (int g = 0; g < width; ++g)
                x = sectionOf (g, x, xx);
        }
        else
        {
            if (bits == 0)
                return x;
            for (int g = 0; g < width; ++g)
                if ((bits >> g & 1) != 0)
                    x = sectionOf (g, x, xx);
        }
        return _mm_mul_pd (x, _mm_load_pd (scaled + groupGainAt));
    }

    /** The scaled sections of the group worked out again when the filtering ones are others
        than those the key names. */
    [[gnu::always_inline]] inline void keepScaled (const Group& group, double* scaled, int bits, int32_t& key) noexcept
    {
        if (bits != key && bits != 0)
        {
            scaleSections (group.bandRecords, group.offsets, scaled, bits);
            key = bits;
        }
    }

    void loadStates (const Group& group, __m256d* states) noexcept
    {
        for (int g = 0; g < width; ++g)
            states[g] = _mm256_loadu_pd (reinterpret_cast<const double*> (&group.band (g).state));
    }

    /** The states of the lanes set in bits back into their records; the others did not move,
        and the padding lanes, which share the spare band's record, are never among them. */
    void storeStates (const Group& group, const __m256d* states, int bits) noexcept
    {
        for (int g = 0; g < width; ++g)
            if ((bits >> g & 1) != 0)
                _mm256_storeu_pd (reinterpret_cast<double*> (&group.band (g).state), states[g]);
    }

    /** The lanes whose lowest cut over a run is reached, those that filtered on it. */
    int reachedLanes (__m256 lowest, const Rules& r) noexcept
    {
        return _mm256_movemask_ps (_mm256_cmp_ps (lowest, r.unreached, _CMP_LT_OQ));
    }

    /** Moves the cuts, redesigns and deactivates where the cuts ask for it, and returns the
        lanes whose sections filter as a mask. States held in registers, unless null, go through
        the records around the events, which clear the states of the sections they stop; the
        records are behind where a section filtered since, where the lowest cut is reached. */
    [[gnu::always_inline]] inline __m256 stepCuts (Group& group, __m256 rise, const Rules& r, __m256& designChanged, int32_t& key,
                                                   __m256d* held, __m256 lowest) noexcept
    {
        group.cut = movedCuts (group.cut, group.target, rise, r);

        // An active section keeps filtering down to the deactivation cut, an idle one starts
        // above the activation cut. The tests ask for redesigns and for deactivations, active
        // sections that stop, without forming either.
        const __m256 filtering = _mm256_blendv_ps (_mm256_cmp_ps (group.cut, r.activation, _CMP_NLE_UQ),
                                                   _mm256_cmp_ps (group.cut, r.deactivation, _CMP_NLT_UQ), group.active);
        const __m256 gain = _mm256_mul_ps (group.cut, r.negatedAmount); // exactly -(cut amount)
        const __m256 step = _mm256_and_ps (_mm256_sub_ps (gain, group.designed), r.magnitude);
        const __m256 stepTooLarge = _mm256_cmp_ps (step, r.redesignStep, _CMP_GT_OQ);
        if (_mm256_testz_ps (filtering, stepTooLarge) == 0 || _mm256_testc_ps (filtering, group.active) == 0)
        {
            const __m256 deactivating = _mm256_andnot_ps (filtering, group.active);
            const __m256 redesigning = _mm256_and_ps (filtering, stepTooLarge);
            if (held != nullptr)
                storeStates (group, held, reachedLanes (lowest, r));
            applyEvents (group.bandRecords, group.offsets, group.designedAt, gain, _mm256_movemask_ps (deactivating),
                         _mm256_movemask_ps (redesigning));
            if (held != nullptr)
                loadStates (group, held);
            group.designed = _mm256_loadu_ps (group.designedAt);
            key = -1;
            designChanged = _mm256_or_ps (designChanged, _mm256_or_ps (deactivating, redesigning));
        }
        group.active = filtering;
        return filtering;
    }

    Group loadGroup (const Arrays& a, size_t first, const Rules& r) noexcept
    {
        return { a.bandRecords,
                 a.offsets + first,
                 a.designed + first,
                 _mm256_loadu_ps (a.cut + first),
                 _mm256_loadu_ps (a.designed + first),
                 _mm256_loadu_ps (a.target + first),
                 _mm256_cmp_ps (r.zero, _mm256_loadu_ps (a.active + first), _CMP_LT_OQ),
                 _mm256_cmp_ps (r.zero, _mm256_loadu_ps (a.high + first), _CMP_LT_OQ) };
    }

    /** The cuts and activity back into the lanes; the designs are there already. */
    void storeGroup (const Arrays& a, size_t first, const Group& group, const Rules& r) noexcept
    {
        _mm256_storeu_ps (a.cut + first, group.cut);
        _mm256_storeu_ps (a.active + first, _mm256_and_ps (group.active, r.one));
    }

    void filterGroup (const GridRunLanes& run, size_t first, const Rules& r, const __m256* rises, __m256* largest) noexcept
    {
        const Arrays a = arraysOf (run);
        Group group = loadGroup (a, first, r);
        Double2* const signal = run.signal;
        const int from = run.from, count = run.count;
        double* const scaled = a.scaledSections + first * GridDynamicEq::scaledSectionDoubles;
        int32_t key = a.scaleKeys[first / width];
        __m256d held[width];
        loadStates (group, held);
        const auto heldSection = [&] (int g, __m128d u, __m256d& uu)
        { return section (held[g], scaled + g * GridDynamicEq::scaledSectionDoubles, u, uu); };
        __m256 lowest = r.unreached, highest = r.zero, designChanged = r.zero;
        for (int i = 0; i < count; ++i)
        {
            const int k = from + i;
            const __m256 filtering = stepCuts (group, rises[i], r, designChanged, key, held, lowest);
            const int bits = _mm256_movemask_ps (filtering);
            keepScaled (group, scaled, bits, key);
            signal[k].v = filterPair (scaled, bits, signal[k].v, heldSection);

            const __m256 filteredCut = _mm256_and_ps (filtering, group.cut);
            lowest = _mm256_blendv_ps (lowest, _mm256_min_ps (group.cut, lowest), filtering);
            highest = _mm256_max_ps (filteredCut, highest);
            const __m256 highCut = _mm256_and_ps (group.high, filteredCut);
            largest[2 * i] = _mm256_max_ps (filteredCut, largest[2 * i]);
            largest[2 * i + 1] = _mm256_max_ps (highCut, largest[2 * i + 1]);
        }
        storeStates (group, held, reachedLanes (lowest, r));
        a.scaleKeys[first / width] = key;
        storeGroup (a, first, group, r);
        _mm256_storeu_ps (run.lowest + first, lowest);
        _mm256_storeu_ps (run.highest + first, highest);
        _mm256_storeu_ps (run.designChanged + first, _mm256_and_ps (designChanged, r.one));
    }

    /** The largest lane of a and of b, in lanes 0 and 4. */
    __m256 largestLanes (__m256 a, __m256 b) noexcept
    {
        __m256 m = _mm256_max_ps (_mm256_permute2f128_ps (a, b, 0x20), _mm256_permute2f128_ps (a, b, 0x31));
        m = _mm256_max_ps (m, _mm256_shuffle_ps (m, m, _MM_SHUFFLE (1, 0, 3, 2)));
        return _mm256_max_ps (m, _mm256_shuffle_ps (m, m, _MM_SHUFFLE (2, 3, 0, 1)));
    }

    // One sample is one chain through every section, so the sections' latency is all it costs;
    // the cut steps of the next groups run beside it. As in the four-lane kernel, a single
    // sample keeps no records for taking the run back.
    void filterSample (const GridRunLanes& run, const Rules& r) noexcept
    {
        const Arrays a = arraysOf (run);
        const int k = run.from;
        const __m256 rise = run.frozen[k] ? r.zero : r.attack;
        __m256 largest = r.zero, largestHigh = r.zero, designChanged = r.zero;
        __m128d x = run.signal[k].v;
        for (size_t first = 0; first < static_cast<size_t> (a.laneCount); first += width)
        {
            Group group = loadGroup (a, first, r);
            double* const scaled = a.scaledSections + first * GridDynamicEq::scaledSectionDoubles;
            int32_t& key = a.scaleKeys[first / width];
            const __m256 filtering = stepCuts (group, rise, r, designChanged, key, nullptr, r.unreached);
            const int bits = _mm256_movemask_ps (filtering);
            keepScaled (group, scaled, bits, key);
            x = filterPair (scaled, bits, x,
                            [&] (int g, __m128d u, __m256d& uu)
                            {
                                double* state = reinterpret_cast<double*> (&group.band (g).state);
                                __m256d held = _mm256_loadu_pd (state);
                                u = section (held, scaled + g * GridDynamicEq::scaledSectionDoubles, u, uu);
                                _mm256_storeu_pd (state, held);
                                return u;
                            });
            storeGroup (a, first, group, r);

            const __m256 filteredCut = _mm256_and_ps (filtering, group.cut);
            largest = _mm256_max_ps (filteredCut, largest);
            largestHigh = _mm256_max_ps (_mm256_and_ps (group.high, filteredCut), largestHigh);
        }
        run.signal[k].v = x;
        const __m256 m = largestLanes (largest, largestHigh);
        run.runMaxCut[k] = _mm256_cvtss_f32 (m);
        run.runHighCut[k] = _mm256_cvtss_f32 (_mm256_permute2f128_ps (m, m, 0x11));
    }
}

void eightLanesAvx2 (const GridRunLanes& run) noexcept
{
    const Rules r = rulesOf (run);
    if (run.count == 1)
    {
        filterSample (run, r);
        return;
    }
    // Each sample's rise for the cuts as a whole register, which the products take from memory.
    // The largest cuts start at +0, which no cut is below, so the first group's set them.
    __m256 rises[GridDynamicEq::maxRunLength];
    __m256 largest[2 * GridDynamicEq::maxRunLength];
    for (int i = 0; i < run.count; ++i)
    {
        rises[i] = run.frozen[run.from + i] ? r.zero : r.attack;
        largest[2 * i] = largest[2 * i + 1] = r.zero;
    }
    for (size_t first = 0; first < static_cast<size_t> (run.laneCount); first += width)
        filterGroup (run, first, r, rises, largest);
    for (int i = 0; i < run.count; ++i)
    {
        const int k = run.from + i;
        const __m256 m = largestLanes (largest[2 * i], largest[2 * i + 1]);
        run.runMaxCut[k] = _mm256_cvtss_f32 (_mm256_max_ps (m, _mm256_set1_ps (run.runMaxCut[k])));
        run.runHighCut[k] = _mm256_cvtss_f32 (_mm256_max_ps (_mm256_permute2f128_ps (m, m, 0x11), _mm256_set1_ps (run.runHighCut[k])));
    }
}
} // namespace velt::gridLanes
#endif
