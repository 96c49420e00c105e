// The time-frequency grid of the chain. A block is 4 slots of 77 hybrid bins: 16 narrow bins split from the three
// lowest filterbank bands, then bands 3 to 63. Level-dependent processors group the bins into 20 bands (19 at 32 kHz).
// Rates above 48 kHz use the grid of their base rate, 44.1 or 48 kHz, and carry the rest as a high band.
#pragma once

#include <array>
#include <cstdint>

#include "base/const_math.h"

namespace tav {

inline constexpr uint32_t kSlots = 4;
inline constexpr uint32_t kSplitBins = 16;
inline constexpr uint32_t kBins = 77;
// A row has room for whole groups of four bins.
inline constexpr uint32_t kRowBins = 80;
// One value for each bin of a row.
using BinArray = std::array<float, kRowBins>;
inline constexpr uint32_t kMaxBands = 20;
// At the base rate.
inline constexpr uint32_t kSlotSamples = 64;
inline constexpr uint32_t kBlockSamples = kSlots * kSlotSamples;

// The centre of a hybrid bin as a fraction of the base rate.
constexpr double bin_centre(size_t bin) {
    constexpr std::array<int, kSplitBins> kSplitCentres = {1, 1, 3, 3, 5, 6, 7, 9, 10, 11, 14, 14, 18, 18, 22, 26};
    return bin < kSplitBins ? kSplitCentres[bin] / 1024.0 : (static_cast<double>(bin - kSplitBins) + 3.5) / 128;
}

constexpr std::array<uint32_t, kBins> bin_frequencies_hz(uint32_t base_rate) {
    return const_math::tabulate<uint32_t, kBins>(
        [=](size_t bin) { return const_math::round(bin_centre(bin) * base_rate); });
}

}  // namespace tav

// bin_centre() of every bin.
extern "C" const std::array<float, tav::kBins> TAV_GMX_PVT_A_TAV_GMX_HCQMF_NORMALIZED_FREQUENCIES;

struct tav_gmx_pvt_band_layout {
    uint32_t base_rate;
    uint32_t band_count;
    std::array<uint32_t, tav::kMaxBands> band_centres;  // Hz
    std::array<uint32_t, tav::kMaxBands> band_ends;     // one past the band's last bin
    std::array<uint32_t, tav::kBins> bin_frequencies = tav::bin_frequencies_hz(base_rate);
};

namespace tav {

inline constexpr tav_gmx_pvt_band_layout kBands48k = {
    48000,
    20,
    {47, 141, 234, 328, 469, 656, 844, 1031, 1313, 1688, 2250, 3000, 3750, 4688, 5813, 7125, 9000, 11250, 13875, 19688},
    {2, 4, 5, 7, 10, 12, 14, 15, 17, 18, 20, 22, 24, 27, 30, 34, 40, 46, 54, 77}};

inline constexpr tav_gmx_pvt_band_layout kBands44k = {
    44100,
    20,
    {43, 129, 215, 301, 431, 603, 775, 947, 1206, 1550, 2067, 2756, 3618, 4651, 5685, 7063, 8958, 11025, 13781, 18777},
    {2, 4, 5, 7, 10, 12, 14, 15, 17, 18, 20, 22, 25, 28, 31, 36, 42, 48, 58, 77}};

// The twentieth band is empty.
inline constexpr tav_gmx_pvt_band_layout kBands32k = {
    32000,
    19,
    {31, 94, 188, 313, 438, 625, 875, 1125, 1375, 1750, 2250, 2875, 3625, 4500, 5750, 7250, 9000, 11125, 14125},
    {2, 4, 7, 10, 12, 15, 17, 18, 19, 21, 23, 26, 29, 33, 39, 45, 53, 62, 77, 77}};

// Picks a module's constant for a base rate; any other rate counts as 48 kHz.
template <typename T>
constexpr const T& for_base_rate(uint32_t base_rate, const T& at_32k, const T& at_44k, const T& at_48k) {
    return base_rate == 32000 ? at_32k : base_rate == 44100 ? at_44k : at_48k;
}

constexpr const tav_gmx_pvt_band_layout& band_layout(uint32_t base_rate) {
    return for_base_rate(base_rate, kBands32k, kBands44k, kBands48k);
}

constexpr uint32_t band_start(const uint32_t* band_ends, uint32_t band) { return band == 0 ? 0 : band_ends[band - 1]; }

}  // namespace tav
