// Spatial cues: histograms of how the two channels of stereo input differ in phase, level, envelope and time. A head
// leaves a pattern in them that panning and reverberation do not. Its clips are always 48 frames long.
#pragma once

#include <array>
#include <cstdint>

#include "mi/features/feature_config.h"
#include "mi/frame.h"

namespace tav::mi {

inline constexpr uint32_t kCueClipFrames = 48;
inline constexpr uint32_t kCueRegions = 4;

using PerRegion = std::array<uint32_t, kCueRegions>;

// So that the first clip of cues ends with the same frame as the first clip of the other features.
constexpr uint32_t cue_start_frame(uint32_t clip_start_frame, uint32_t clip_frames) {
    return kCueClipFrames - (clip_frames - clip_start_frame);
}

}  // namespace tav::mi

struct tav_gmx_pvt_icsc_state;

extern "C" {
uint32_t TAV_GMX_PVT_icsc_query_memory();
uint32_t TAV_GMX_PVT_icsc_query_scratch();
uint32_t TAV_GMX_PVT_icsc_query_clip_mem();
tav_gmx_pvt_icsc_state* TAV_GMX_PVT_icsc_init(void* memory, const tav_gmx_pvt_mi_feature_config* config);
void TAV_GMX_PVT_icsc_reset(tav_gmx_pvt_icsc_state* state, uint32_t start_frame);
void TAV_GMX_PVT_icsc_close(tav_gmx_pvt_icsc_state* state);
// Does nothing for a frame without channel data.
void TAV_GMX_PVT_icsc_frame_process(tav_gmx_pvt_icsc_state* state, const tav_gmx_pvt_mi_frame* frame, void* scratch);
// A hundred means, then their deviations.
void TAV_GMX_PVT_icsc_clip_process(tav_gmx_pvt_icsc_state* state, float* out, void* scratch);

// The regions' bins, and whether level, coherence and phase are judged in each.
extern const tav::mi::PerRegion TAV_GMX_PVT_ERBBandStart;
extern const tav::mi::PerRegion TAV_GMX_PVT_ERBBandStop;
extern const tav::mi::PerRegion TAV_GMX_PVT_mask_ICLD_subbandIdx;
extern const tav::mi::PerRegion TAV_GMX_PVT_mask_ICC_subbandIdx;
extern const tav::mi::PerRegion TAV_GMX_PVT_mask_ICPD_subbandIdx;
// The edges of the three groups of bins that have a mean coherence of their own.
extern const std::array<uint32_t, 4> TAV_GMX_PVT_sub_band_idx_tbl;
// Seconds per turn at the centre of each bin.
extern const std::array<std::array<float, tav::kBins>, tav::mi::kRates> TAV_GMX_PVT_bin_period_hcqmf_tab;
}
