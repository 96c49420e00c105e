// The core's split of filterbank bands 0, 1 and 2 into 8, 4 and 4 hybrid bins, in the order of their frequencies.
//
// With the standard filters it equals the hybrid analysis of hybrid.h in its reordered 8/4/4 mode. The low-latency
// filters give up linear phase to delay by 3 slots instead of 6. The caller delays the other bands to match;
// signal/hybrid_synthesis.h merges whole blocks back.
#pragma once

#include <array>
#include <cstdint>

#include "dsp/complex.h"
#include "dsp/filterbank/hybrid.h"

// The last tap of a filter meets the newest slot. There are at least eight.
struct tav_gmx_pvt_nyquist_filters_844_config {
    const vmr_complex* filt8;  // for band 0
    const vmr_complex* filt4;  // for bands 1 and 2
    uint32_t taps;
    uint32_t delay;  // in slots
};

struct tav_gmx_pvt_nyquist_filters_844 {
    float** delay_lines;  // per channel, the three bands of the last taps - 1 slots
};

namespace tav {

inline constexpr uint32_t kLowLatencySplitTaps = 11;
inline constexpr uint32_t kLowLatencySplitDelaySlots = 3;

// The rows of four consecutive slots.
using SplitRows = std::array<vmr_complex*, 4>;
using ConstSplitRows = std::array<const vmr_complex*, 4>;

// Four calls of TAV_GMX_PVT_nyquist_filters_844_analyse_channel for the cost of one.
void split_four_slots(tav_gmx_pvt_nyquist_filters_844& state, const tav_gmx_pvt_nyquist_filters_844_config& config,
                      uint32_t channel, SplitRows out, ConstSplitRows in);

}  // namespace tav

extern "C" {

extern const tav_gmx_pvt_nyquist_filters_844_config TAV_GMX_PVT_NYQUIST_FILTERS_844_STANDARD;
extern const std::array<vmr_complex, tav::kHybridTaps> TAV_GMX_PVT_NYQUIST_FILTERS_844_STANDARD_FILT8;
extern const std::array<vmr_complex, tav::kHybridTaps> TAV_GMX_PVT_NYQUIST_FILTERS_844_STANDARD_FILT4;

extern const tav_gmx_pvt_nyquist_filters_844_config TAV_GMX_PVT_NYQUIST_FILTERS_844_LOW_LATENCY;
extern const std::array<vmr_complex, tav::kLowLatencySplitTaps> TAV_GMX_PVT_NYQUIST_FILTERS_844_LOW_LATENCY_FILT8;
extern const std::array<vmr_complex, tav::kLowLatencySplitTaps> TAV_GMX_PVT_NYQUIST_FILTERS_844_LOW_LATENCY_FILT4;

// For each bin, its sub-band: 0..7 of band 0, 8..11 of band 1, 12..15 of band 2.
extern const std::array<int32_t, tav::kHybridSubBands> TAV_GMX_PVT_NYQUIST_FILTERS_844_REORDER;

uint32_t TAV_GMX_PVT_nyquist_filters_844_query_memory(uint32_t channels, uint32_t taps);
tav_gmx_pvt_nyquist_filters_844* TAV_GMX_PVT_nyquist_filters_844_init(void* memory, uint32_t channels, uint32_t taps);
void TAV_GMX_PVT_nyquist_filters_844_reset_channel(tav_gmx_pvt_nyquist_filters_844* state, uint32_t taps,
                                                   uint32_t channel);
void TAV_GMX_PVT_nyquist_filters_844_close(tav_gmx_pvt_nyquist_filters_844* state);

// From the three bands of one slot to 16 bins, and back. `out` may overlap `in`.
void TAV_GMX_PVT_nyquist_filters_844_analyse_channel(tav_gmx_pvt_nyquist_filters_844* state,
                                                     const tav_gmx_pvt_nyquist_filters_844_config* config,
                                                     uint32_t channel, vmr_complex* out, const vmr_complex* in);
void TAV_GMX_PVT_nyquist_filters_844_synthesise_channel(vmr_complex* out, const vmr_complex* in);
}
