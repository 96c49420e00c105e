// What the direct renderer needs to know about a sample rate.
#pragma once

#include <array>
#include <cstdint>

#include "signal/bands.h"

namespace tav::renderer {

// A low-pass filter as real gains of the split bins.
using LfeFilter = std::array<float, kSplitBins>;

struct RateTables {
    uint32_t rate;
    const LfeFilter* lfe_filter;
    float inv_sample_rate;
    std::array<float, kBins> band_freqs;  // Hz
};

// Null for a rate without tables.
const RateTables* find_rate_tables(uint32_t rate);

}  // namespace tav::renderer

extern "C" {
extern const tav::renderer::LfeFilter TAV_GMX_PVT_A_CORVANE_LFE_FILTER_SR48K;

// A rate without a filter of its own gets that of 48 kHz.
const float* TAV_GMX_PVT_corvane_lfe_filter_select(uint32_t rate);
}
