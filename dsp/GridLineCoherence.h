#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velt
{
/** How steadily each grid harmonic's line keeps the phase that a signal repeating with the
    grid's period would give it, over the last analyses. A component that repeats every period
    puts lines exactly on the harmonics whose phase advances by a fixed amount from one analysis
    to the next; a held note a few hertz beside a harmonic drifts away from that advance, and
    vibrato or a changing mix scatters it. */
class GridLineCoherence
{
public:
    /** The most analyses a line's history can span. */
    static constexpr int longestHistory = 64;

    /** Sizes the histories for up to bandCapacity lines. Allocates. */
    void prepare (int bandCapacity);

    int capacity() const noexcept { return static_cast<int> (advance.size()); }

    /** Forgets every line's history and restarts the phase reference. */
    void clear() noexcept;

    /** Follows the history of the last `analyses` (1..longestHistory) analyses from now on;
        set before placing the lines. */
    void setHistoryLength (int analyses) noexcept;

    /** Puts line `band` on `frequency`, analysed every hopSeconds, and forgets its history. */
    void place (int band, double frequency, double hopSeconds) noexcept;

    /** Records one analysis's complex value of the line, taken at a fixed bin. */
    void record (int band, float real, float imaginary) noexcept;

    /** Closes an analysis: every line's phase reference moves on by one hop. */
    void finishAnalysis (int bandCount) noexcept;

    /** How much of the cut the line is due, 0..1, from the share of its power that kept the
        periodic phase over the whole history, (|sum z|^2 - sum |z|^2) / ((M - 1) sum |z|^2)
        over the M rotated values z: nothing up to the share that scattered phases reach by
        chance, everything from the share a periodic line keeps under music, linear between.
        The subtracted term is what values of scattered phase add on average, so a line of
        noise scores about 0; a steady line scores 1, but only once it has filled the history,
        so a note that has just begun is not taken for a standing line before its phase had
        time to drift. Worked out when asked, as only the locked detection asks. */
    float cutShare (int band) const noexcept;

private:
    int32_t historyLength = 16;
    int32_t slot = 0;
    // Per line: the phase advance over one hop, and the phase reached so far, in cycles.
    std::vector<double> advance, phase;
    // Per line, longestHistory rotated values, of which the first historyLength are in use.
    std::vector<float> historyRe, historyIm;
};
} // namespace velt
