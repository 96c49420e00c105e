// The transposition itself. A harmonic of order T has its source's magnitude, T times its frequency and T times its
// phase, plus an eighth of a turn for each order above the first.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/numbers.h"
#include "dsp/complex_math.h"
#include "dynamics/bass/virtual_bass/transposer.h"

using namespace tav;

namespace {

// Entry T - 2 serves order T: an eighth of a turn for order 2, a quarter for 3 and three eighths
// for 4.
constexpr std::array<vmr_complex, kHarmonicOrders> kOrderPhases = {
    {{kRootHalf, kRootHalf}, {0.0f, 1.0f}, {-kRootHalf, kRootHalf}}};

// Harmonic bin j of order T comes from source bin 8 j / T.
constexpr uint32_t kBinRatio = kSpectrumBins / kSynthesisBins;

// The spectrum is split here: the top quarter holds the negative frequencies.
constexpr uint32_t kMaxSourceBin = 192;
// Negative reads thus go no lower than index 256 - 62 = 194, inside the top quarter that starts at
// 192.
constexpr uint32_t kMaxNegativeSourceBin = 62;

struct Source {
    const vmr_complex* phasors;
    const vmr_complex* spectrum;
    uint32_t low;
    uint32_t high;
};

// The positive or the negative frequencies.
struct Side {
    bool is_negative;

    uint32_t index(uint32_t bin) const { return is_negative ? kSpectrumBins - bin : bin; }
};

// Between two source bins: twice the phase of the nearer one and once that of the other.
vmr_complex third_order_between(vmr_complex nearer, vmr_complex farther) {
    // With magnitudes a and b this is the square of a * a * b, and its inverse cube root brings
    // the product down to the cube root of a * a * b. For a = 8 and b = 1, the product 64 times
    // 1/16 gives 4. The test keeps a silent source from causing a division by zero.
    const float sixth_power = power(nearer) * power(nearer) * power(farther);
    return sixth_power > 0.0f ? nearer * nearer * farther * inverse_cube_root(sixth_power) : vmr_complex{};
}

template <uint32_t Order>
vmr_complex harmonic(const Source& source, Side side, uint32_t bin) {
    // Orders 2 and 4 divide evenly. For order 3, bin 5 comes from 40 / 3 = 13.33, so 13 is the
    // nearer source, while bin 4 comes from 10.67, so 11 is.
    const uint32_t below = kBinRatio * bin / Order;
    const uint32_t remainder = kBinRatio * bin % Order;
    vmr_complex value = source.spectrum[side.index(below)];
    if (remainder != 0) {
        const vmr_complex above = source.spectrum[side.index(below + 1)];
        return remainder == 1 ? third_order_between(value, above) : third_order_between(above, value);
    }
    // Each phasor has magnitude one, so a pass adds the source's phase once more and leaves its
    // magnitude alone.
    for (uint32_t order = 1; order < Order; ++order) value = value * source.phasors[side.index(below)];
    return value;
}

template <uint32_t Order>
void transpose_side(const Source& source, Side side, float gain, const HarmonicSlope* slope, vmr_complex* harmonics) {
    const uint32_t high = side.is_negative ? std::min(source.high, kMaxNegativeSourceBin) : source.high;
    // Rounding down can reach a source just below `low`: with low 12 and order 3 the first bin is
    // 36 / 8 = 4, whose source is 10.67. The negative side starts no lower than 1, since bin 0
    // would map to index 256, past the spectrum.
    const uint32_t first = std::max<uint32_t>(Order * source.low / kBinRatio, side.is_negative);
    for (uint32_t bin = first; bin <= Order * high / kBinRatio; ++bin) {
        float bin_gain = gain;
        if (slope != nullptr && bin >= slope->first_bin) {
            // The even orders begin their slope anew when they start above its first bin.
            const uint32_t slope_start = Order % 2 == 0 ? std::max(first, slope->first_bin) : slope->first_bin;
            // Beyond the table its last gain holds. With a slope from bin 14 and a first bin of
            // 16, bin 16 takes entry 0 for order 2 but entry 2 for order 3.
            bin_gain *= slope->gains[std::min(bin - slope_start, slope->count - 1)];
        }
        harmonics[side.index(bin)] += harmonic<Order>(source, side, bin) * kOrderPhases[Order - 2] * bin_gain;
    }
}

template <uint32_t Order>
void transpose(const Source& source, float gain, const HarmonicSlope* slope, vmr_complex* harmonics) {
    transpose_side<Order>(source, {.is_negative = false}, gain, slope, harmonics);
    transpose_side<Order>(source, {.is_negative = true}, gain, slope, harmonics);
}

vmr_complex unit_phasor(vmr_complex x) {
    // A source this faint gets a zero phasor, which silences the harmonics multiplied by it.
    if (std::max(std::fabs(x.re), std::fabs(x.im)) <= std::numeric_limits<float>::epsilon()) return {};
    // In double the squares of large floats cannot overflow.
    const double re = x.re;
    const double im = x.im;
    return x * static_cast<float>(1 / std::sqrt(re * re + im * im));
}

// The second order reads every fourth bin, the third every eighth, and the fourth every second.
void find_phasors(vmr_complex* phasors, const vmr_complex* spectrum, uint32_t low, uint32_t high, int32_t mode) {
    // Starting at the multiple of 4 at or below `low` covers the first source of each order, which
    // is rounded down too. Entries between the steps keep old values, which no order of the mode
    // reads.
    constexpr uint32_t kStep = kBinRatio / 2;
    const uint32_t step = mode == kAllHarmonics ? kStep / 2 : kStep;
    for (uint32_t bin = low / kStep * kStep; bin <= high; bin += step) {
        phasors[bin] = unit_phasor(spectrum[bin]);
        if (bin > 0 && bin <= kMaxNegativeSourceBin) {
            phasors[kSpectrumBins - bin] = unit_phasor(spectrum[kSpectrumBins - bin]);
        }
    }
}

// Truncates: 0.3 cycles per slot is 76.8 bins and gives bin 76.
uint32_t source_bin(float cycles_per_slot) {
    return std::min(static_cast<uint32_t>(cycles_per_slot * kSpectrumBins), kMaxSourceBin);
}

}  // namespace

void TAV_GMX_PVT_transposer_2nd_order(const vmr_complex* phasors, const vmr_complex* spectrum, uint32_t low,
                                      uint32_t high, float gain, const HarmonicSlope* slope, vmr_complex* harmonics) {
    transpose<2>({phasors, spectrum, low, high}, gain, slope, harmonics);
}

void TAV_GMX_PVT_transposer_3rd_order(const vmr_complex* phasors, const vmr_complex* spectrum, uint32_t low,
                                      uint32_t high, float gain_mantissa, int32_t gain_exponent,
                                      const HarmonicSlope* slope, vmr_complex* harmonics) {
    transpose<3>({phasors, spectrum, low, high}, std::ldexp(gain_mantissa, gain_exponent), slope, harmonics);
}

void TAV_GMX_PVT_transposer_4th_order(const vmr_complex* phasors, const vmr_complex* spectrum, uint32_t low,
                                      uint32_t high, float gain, const HarmonicSlope* slope, vmr_complex* harmonics) {
    transpose<4>({phasors, spectrum, low, high}, gain, slope, harmonics);
}

void TAV_GMX_PVT_virtual_bass_transpose(const tav_gmx_pvt_virtual_bass_coefs* coefs,
                                        const tav_gmx_pvt_virtual_bass_active* active, const vmr_complex* spectrum,
                                        TransposerWork* work) {
    const uint32_t low = source_bin(active->source_low_norm);
    const uint32_t high = source_bin(active->source_high_norm);
    find_phasors(work->phasors.data(), spectrum, low, high, active->mode);
    // The orders add into this spectrum, so it has to start at zero.
    work->harmonics = {};

    static constexpr std::array<decltype(&transpose<2>), kHarmonicOrders> kOrders = {transpose<2>, transpose<3>,
                                                                                     transpose<4>};
    // Mode 2 runs entries 1 and 0, which are orders 3 and 2. Mode 0 runs none and leaves the
    // harmonics at zero.
    for (int32_t i = active->mode - 1; i >= 0; --i) {
        kOrders[i]({work->phasors.data(), spectrum, low, high}, active->order_gains[i] * coefs->order_compensation[i],
                   active->slope_row != nullptr ? &(*active->slope_row)[i] : nullptr, work->harmonics.data());
    }
}
