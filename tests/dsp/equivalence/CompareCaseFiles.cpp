// Compares the case file of the shipped engine with the plain build's under the equivalence
// rule, prints each case's largest differences, and fails on any case outside the rule.
//   veltrane_compare_case_files PLAIN-FILE FAST-FILE

#include "tests/dsp/equivalence/BlockOutput.h"
#include "tests/dsp/equivalence/EquivalenceRule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
/** |a - b|, with equal readings (a floor or infinity on both sides) as no difference and a NaN
    as the largest one. */
float difference (float a, float b)
{
    // Equality comes first because two equal infinities would subtract to NaN and count as a
    // difference.
    if (a == b)
        return 0.0f;
    const float d = std::abs (a - b);
    // std::max keeps its first argument when the second is NaN, so a NaN passed on as it is would
    // vanish from the running maximum. Infinity survives and exceeds every limit.
    return std::isnan (d) ? std::numeric_limits<float>::infinity() : d;
}

// Walks a's indices, so b must hold at least as many values. Two empty sequences differ by 0.
template <typename Values>
float largestDifference (const Values& a, const Values& b)
{
    float largest = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, difference (a[i], b[i]));
    return largest;
}

// Gathers one case's differences over its blocks: running maxima for the readings and samples,
// running sums for the energies. The verdict is therefore meant for after the last block, and each
// case needs a fresh object.
struct CaseDifference
{
    float bandCuts = 0.0f, highCuts = 0.0f, levels = 0.0f, loudness = 0.0f, percent = 0.0f, peakSample = 0.0f;
    // How deep the plain build cut: a case whose grid never cuts would check little.
    float deepestCut = 0.0f;
    double signalEnergy = 0.0, residualEnergy = 0.0;
    bool sameShape = true;

    void add (const BlockOutput& plain, const BlockOutput& fast)
    {
        // Checked before anything is compared, since the loops below index both blocks by the
        // plain one's sizes. A mismatch leaves the figures as they were and fails the case for
        // good.
        if (plain.left.size() != fast.left.size() || plain.bandCutsDb.size() != fast.bandCutsDb.size())
        {
            sameShape = false;
            return;
        }
        bandCuts = std::max (bandCuts, largestDifference (plain.bandCutsDb, fast.bandCutsDb));
        for (float cut : plain.bandCutsDb)
            deepestCut = std::max (deepestCut, std::abs (cut));
        highCuts = std::max (highCuts, largestDifference (plain.highCutsDb, fast.highCutsDb));
        levels = std::max (levels, largestDifference (plain.levelsDb, fast.levelsDb));
        loudness = std::max (loudness, largestDifference (plain.loudness, fast.loudness));
        percent = std::max ({ percent, difference (plain.purityPercent, fast.purityPercent),
                              difference (plain.restorePercent, fast.restorePercent) });
        addSamples (plain.left, fast.left);
        addSamples (plain.right, fast.right);
    }

    void addSamples (const std::vector<float>& plain, const std::vector<float>& fast)
    {
        peakSample = std::max (peakSample, largestDifference (plain, fast));
        for (size_t i = 0; i < plain.size(); ++i)
        {
            // Widened before subtracting, so that the small residual isn't rounded to float again.
            const double residual = double (fast[i]) - double (plain[i]);
            signalEnergy += double (plain[i]) * double (plain[i]);
            residualEnergy += residual * residual;
        }
    }

    double residualBelowSignalDb() const
    {
        // Identical outputs have no residual. Returning here also spares a silent case the
        // division 0 / 0, whose NaN would fail the comparison with the limit.
        if (residualEnergy == 0.0)
            return std::numeric_limits<double>::infinity();
        // A NaN or infinite sample ends up here and fails the case. That includes the same
        // infinity in both files, which the peak difference counts as 0 but whose residual is NaN.
        if (! std::isfinite (residualEnergy))
            return -std::numeric_limits<double>::infinity();
        // Energies, hence 10 and not 20 times the logarithm: a residual of 1e-11 of the signal
        // energy gives 110 dB. A silent plain output with any residual gives minus infinity.
        return 10.0 * std::log10 (signalEnergy / residualEnergy);
    }

    // Every limit is inclusive and all must hold. The deepest cut is printed only and has no part
    // in the verdict.
    bool withinTheRule() const
    {
        return sameShape && bandCuts <= equivalence::cutDb && highCuts <= equivalence::cutDb && levels <= equivalence::meterDb
               && loudness <= equivalence::meterDb && percent <= equivalence::meterPercent
               && peakSample <= equivalence::peakSampleDifference
               && residualBelowSignalDb() >= equivalence::residualBelowSignalDb;
    }
};

void print (const std::string& name, const CaseDifference& d)
{
    std::printf ("%s %s: band cuts %.3g dB, high cuts %.3g dB, levels %.3g dB, loudness %.3g LU, purity/restore %.3g %%, "
                 "peak sample %.3g, residual %.1f dB under the signal; cuts as deep as %.1f dB%s\n",
                 d.withinTheRule() ? "ok  " : "FAIL", name.c_str(), double (d.bandCuts), double (d.highCuts),
                 double (d.levels), double (d.loudness), double (d.percent), double (d.peakSample),
                 d.residualBelowSignalDb(), double (d.deepestCut), d.sameShape ? "" : " (blocks differ in shape)");
}
}

int main (int argc, char** argv)
{
    // Exit status 2 means the comparison could not start, 1 that it failed, and 0 that every case
    // is within the rule.
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s PLAIN-FILE FAST-FILE\n", argv[0]);
        return 2;
    }
    CaseFileReader plain (argv[1]), fast (argv[2]);
    if (! plain.isOpen() || ! fast.isOpen())
    {
        std::fprintf (stderr, "cannot read %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    bool allWithin = true;
    int cases = 0;
    std::string plainName, fastName;
    // The files are read in step, so the cases must have the same names in the same order.
    while (plain.nextCase (plainName))
    {
        if (! fast.nextCase (fastName) || fastName != plainName)
        {
            std::printf ("FAIL the fast file lacks the case '%s'\n", plainName.c_str());
            return 1;
        }
        CaseDifference d;
        BlockOutput a, b;
        while (plain.nextBlock (a))
        {
            if (! fast.nextBlock (b))
            {
                d.sameShape = false;
                break;
            }
            d.add (a, b);
        }
        // The plain case has ended, so a further block here means that the fast one ran longer.
        if (d.sameShape && fast.nextBlock (b))
            d.sameShape = false;
        print (plainName, d);
        // Blocks out of step leave the files' positions apart: nothing after them compares.
        if (! d.sameShape)
            return 1;
        // A case outside the rule doesn't stop the run: the later ones are still compared and
        // printed.
        allWithin = allWithin && d.withinTheRule();
        ++cases;
    }
    if (fast.nextCase (fastName))
    {
        std::printf ("FAIL the fast file has a case the plain one lacks: '%s'\n", fastName.c_str());
        return 1;
    }
    // Two files without cases would otherwise agree and pass.
    if (cases == 0)
    {
        std::printf ("FAIL no cases in %s\n", argv[1]);
        return 1;
    }
    return allWithin ? 0 : 1;
}
