// The loops that go from bins to bands, and that apply a band's gains to its bins.
#pragma once

#include <array>
#include <cstdint>

#include "dsp/complex_math.h"
#include "signal/band_vector.h"

namespace tav {

// A channel's rows, one for each slot.
using ChannelRows = const vmr_complex* const*;

// T is float, or F4 for four sums at once.
template <typename T>
std::array<T, kMaxBands> sum_over_bands(const std::array<T, kRowBins>& bins, const uint32_t* band_ends) {
    std::array<T, kMaxBands> sums;
    size_t bin = 0;
    for (uint32_t band = 0; band < kMaxBands; ++band) {
        T sum = 0.0f;
        for (; bin < band_ends[band]; ++bin) sum += bins[bin];
        sums[band] = sum;
    }
    return sums;
}

struct TwoBins {
    size_t bin;

    F4 read(const vmr_complex* row) const { return F4::load(as_floats(row + bin)); }
    void write(vmr_complex* row, F4 value) const { value.store(as_floats(row + bin)); }
};

struct OneBin {
    size_t bin;

    vmr_complex read(const vmr_complex* row) const { return row[bin]; }
    void write(vmr_complex* row, vmr_complex value) const { row[bin] = value; }
};

inline F4 times_j(F4 two_bins) { return swap_pairs(two_bins) * F4(-1, 1, -1, 1); }
inline vmr_complex times_j(vmr_complex bin) { return {-bin.im, bin.re}; }

// Calls `body` with TwoBins and, for an odd rest, OneBin. Most bands are only two bins wide, and real gains need not
// tell real parts from imaginary ones, so this beats groups of four.
template <typename Body>
[[gnu::always_inline]] inline void for_bins(size_t begin, size_t end, Body body) {
    size_t bin = begin;
    for (; bin + 2 <= end; bin += 2) body(TwoBins{bin});
    if (bin < end) body(OneBin{bin});
}

}  // namespace tav
