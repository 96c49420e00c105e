// Where the level-dependent processors meet. None of them touches audio: each reads band levels and adds its gain to
// the band gains, and mostly to the levels too, so that the next one sees the level that the band will have.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "signal/band_loop.h"
#include "signal/bands.h"
#include "signal/gain.h"
#include "signal/layout.h"

// rows[group][band], in the log unit.
struct tav_gmx_pvt_band_vector {
    uint32_t channels;  // channel groups in use
    uint32_t bands;
    tav_gmx_pvt_log_gain* const* rows;
    uint32_t max_channels;
    uint32_t max_bands;
};

// The gains that the processors report for the visualizer, in 1/16 dB.
using tav_gmx_pvt_band_gain_accumulator = std::array<int32_t, tav::kMaxBands>;

namespace tav {

using BandArray = std::array<float, kMaxBands>;

constexpr BandArray in_all_bands(float value) {
    BandArray row{};
    row.fill(value);
    return row;
}

inline void add_bands(float* row, const float* addend, uint32_t bands) {
    map_bands(row, bands, std::plus<F4>(), row, addend);
}

inline void report_gains(tav_gmx_pvt_band_gain_accumulator& reported, const tav_gmx_pvt_log_gain* gains,
                         uint32_t bands) {
    for (uint32_t b = 0; b < bands; ++b) reported[b] += db16_from_log_gain(gains[b]);
}

// The gains lie right behind the levels.
struct BandVectors {
    tav_gmx_pvt_band_vector levels;
    tav_gmx_pvt_band_vector gains;
};

// The highest level of each band over the groups, and at least silence.
inline BandArray loudest_levels(const tav_gmx_pvt_band_vector& levels) {
    BandArray loudest;
    for (uint32_t band = 0; band < kMaxBands; band += kLanes) {
        F4 level = kLogSilence;
        for (uint32_t group = 0; group < levels.channels; ++group) {
            level = fast_max(level, F4::load(levels.rows[group] + band));
        }
        level.store(&loudest[band]);
    }
    return loudest;
}

// A pair of vectors with its rows, all zero.
class BandVectorStorage {
public:
    BandVectorStorage(uint32_t groups, uint32_t bands)
        : vectors{{groups, bands, row_pointers_.data(), kMaxChannels, kMaxBands},
                  {groups, bands, row_pointers_.data() + kMaxChannels, kMaxChannels, kMaxBands}} {
        for (size_t i = 0; i < rows_.size(); ++i) row_pointers_[i] = rows_[i].data();
    }

    BandVectorStorage(const BandVectorStorage&) = delete;
    BandVectorStorage& operator=(const BandVectorStorage&) = delete;

private:
    alignas(16) std::array<BandArray, 2 * kMaxChannels> rows_{};
    std::array<float*, 2 * kMaxChannels> row_pointers_{};

public:
    BandVectors vectors;
};

}  // namespace tav
