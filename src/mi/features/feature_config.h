// What every feature is told at init, and the tables behind it: eight sub-bands up to about 8 kHz, and the weights of
// a clip's frames.
#pragma once

#include <array>
#include <cstdint>

#include "mi/config.h"
#include "mi/vector_math.h"

namespace tav::mi {

inline constexpr uint32_t kSubbands = 8;
// The rates use the first three.
inline constexpr uint32_t kSubbandTableRows = 5;

// Sub-band b covers the bins from edges[b] up to edges[b + 1].
using SubbandEdges = std::array<uint32_t, kSubbands + 1>;
using SubbandValues = std::array<float, kSubbands>;

inline Values subband(Values spectrum, const SubbandEdges& edges, uint32_t band) {
    return spectrum.subspan(edges[band], edges[band + 1] - edges[band]);
}

struct ClipWindows {
    Window whole;   // leans towards the newest frames
    Window recent;  // the last quarter of the clip
};

}  // namespace tav::mi

// Tables and weights exist for filterbank input in clips of 32 frames; otherwise they are null.
struct tav_gmx_pvt_mi_feature_config {
    uint32_t rate_row;
    int32_t input_type;
    uint32_t clip_start_frame;
    uint32_t clip_hop;
    uint32_t clip_frames;
    int32_t subband_shift;  // room for the sum over a sub-band
    uint32_t bass_bins;
    const tav::mi::SubbandEdges* subband_edges;
    const tav::mi::SubbandValues* subband_reciprocals;  // of the widths
    tav::mi::ClipWindows windows;
    bool sben_option_a;
    bool clip32_tables;
    bool sben_option_b;
};

namespace tav::mi {

tav_gmx_pvt_mi_feature_config feature_config_of(const vmr_milib_init_config& config);

}  // namespace tav::mi

extern "C" {
extern const int32_t TAV_GMX_PVT_spec_subband_max_inv_hcqmf;
extern const std::array<uint32_t, tav::mi::kSubbandTableRows> TAV_GMX_PVT_spec_bassband_bins_hcqmf_tab;
extern const std::array<tav::mi::SubbandEdges, tav::mi::kSubbandTableRows> TAV_GMX_PVT_spec_subband_bins_hcqmf_tab;
extern const std::array<tav::mi::SubbandValues, tav::mi::kSubbandTableRows>
    TAV_GMX_PVT_spec_subband_reciprocal_hcqmf_tab;

// Oldest frame first.
extern const std::array<float, tav::mi::kWeightedClipFrames> TAV_GMX_PVT_hamming_weight_frm32_tab;
extern const std::array<float, tav::mi::kWeightedClipFrames> TAV_GMX_PVT_step_weight_frm32_tab;
extern const float TAV_GMX_PVT_hamming_weight_frm32_inv_sum;
extern const float TAV_GMX_PVT_step_weight_frm32_inv_sum;
}
