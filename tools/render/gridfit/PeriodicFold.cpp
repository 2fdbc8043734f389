#include "tools/render/gridfit/PeriodicFold.h"

#include "dsp/Radix2Fft.h"
#include "tools/render/gridfit/RatioScore.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPowerFloor = 1e-30;

/** Sums every period's spectrum and every period's power spectrum, bin by bin. */
struct PeriodSpectra
{
    std::vector<double> sumRe, sumIm, sumPower;

    PeriodSpectra (const std::vector<float>& signal, size_t period, size_t periods)
        : sumRe (period / 2), sumIm (period / 2), sumPower (period / 2)
    {
        velt::Radix2Fft fft;
        fft.prepare (static_cast<int> (period));
        std::vector<float> re (period), im (period);
        for (size_t m = 0; m < periods; ++m)
        {
            std::copy_n (signal.begin() + static_cast<std::ptrdiff_t> (m * period), period, re.begin());
            std::fill (im.begin(), im.end(), 0.0f);
            fft.forward (re.data(), im.data());
            for (size_t k = 1; k < period / 2; ++k)
            {
                sumRe[k] += re[k];
                sumIm[k] += im[k];
                sumPower[k] += double (re[k]) * re[k] + double (im[k]) * im[k];
            }
        }
    }

    /** Each bin by its own ratio of coherent to incoherent sum, so that the quiet top of music's
        spectrum, where a flat pattern stands out most, is not drowned by the loud middle. */
    std::vector<double> ratios() const
    {
        std::vector<double> out;
        for (size_t k = 1; k < sumPower.size(); ++k)
            if (sumPower[k] > kPowerFloor)
                out.push_back ((sumRe[k] * sumRe[k] + sumIm[k] * sumIm[k]) / sumPower[k]);
        return out;
    }
};

/** The share of the power that the average over the periods keeps beyond what a signal without
    repetition would leave in it. */
double repeatingShare (const std::vector<float>& signal, size_t period, size_t periods)
{
    std::vector<double> sum (period, 0.0);
    double total = 0.0;
    for (size_t m = 0; m < periods; ++m)
        for (size_t j = 0; j < period; ++j)
        {
            const double x = signal[m * period + j];
            sum[j] += x;
            total += x * x;
        }

    const double n = static_cast<double> (periods);
    double folded = 0.0;
    for (double s : sum)
        folded += (s / n) * (s / n);
    folded /= static_cast<double> (period);
    const double power = std::max (total / (n * static_cast<double> (period)), kPowerFloor);
    const double repeating = std::max (folded - power / n, 0.0) * n / (n - 1.0);
    return std::min (repeating / power, 1.0);
}

bool isPowerOfTwo (size_t n) { return n >= 4 && (n & (n - 1)) == 0; }
} // namespace

Periodicity foldPeriodicity (const std::vector<float>& signal, int period)
{
    const size_t p = static_cast<size_t> (std::max (period, 1));
    const size_t periods = signal.size() / p;
    if (periods < 2 || ! isPowerOfTwo (p))
        return {};

    const PeriodSpectra spectra (signal, p, periods);
    return { scoreOfRatios (spectra.ratios()), repeatingShare (signal, p, periods) };
}
