/*
 * Translates the library's init settings into the configuration that the features read, and builds
 * the tables it points to at compile time. One row index picks the matching entry from every
 * sub-band table. The tables are attached only for the one kind of input and clip length they were
 * made for; otherwise the pointers stay null and the counts 0.
 */
#include "mi/features/feature_config.h"

#include "base/const_math.h"

using namespace tav;
using namespace tav::mi;

namespace {

constexpr uint32_t kRecentFrames = 8;

// Edges must rise strictly within a row, since each width is divided by below. Band 3 of the first
// row covers bins 15, 16 and 17, so its reciprocal is 1/3.
constexpr std::array<SubbandEdges, kSubbandTableRows> kEdges = {{
    {0, 5, 10, 15, 18, 20, 23, 28, 34},
    {0, 6, 12, 15, 18, 21, 24, 29, 36},
    {0, 7, 14, 17, 20, 24, 29, 36, 45},
    {0, 5, 10, 15, 18, 21, 24, 28, 34},
    {0, 5, 10, 15, 19, 21, 25, 30, 36},
}};

constexpr SubbandValues reciprocal_widths(size_t row) {
    return const_math::tabulate<float, kSubbands>(
        [=](size_t band) { return 1.0 / (kEdges[row][band + 1] - kEdges[row][band]); });
}

// Half a raised cosine, from 0.5 to 1.
constexpr double rising_weight(size_t frame) {
    // The cosine runs through half a turn over the clip: frame 0 gives 0.75 - 0.25 = 0.5 and frame
    // 31 gives 0.75 + 0.25 = 1.
    return 0.75 - 0.25 * const_math::cos_turns(0.5 * static_cast<double>(frame) / (kWeightedClipFrames - 1));
}

}  // namespace

const int32_t TAV_GMX_PVT_spec_subband_max_inv_hcqmf = 3;
const std::array<uint32_t, kSubbandTableRows> TAV_GMX_PVT_spec_bassband_bins_hcqmf_tab = {4, 4, 6, 4, 4};
constinit const std::array<SubbandEdges, kSubbandTableRows> TAV_GMX_PVT_spec_subband_bins_hcqmf_tab = kEdges;
constinit const std::array<SubbandValues, kSubbandTableRows> TAV_GMX_PVT_spec_subband_reciprocal_hcqmf_tab =
    const_math::tabulate<SubbandValues, kSubbandTableRows>(reciprocal_widths);

constinit const std::array<float, kWeightedClipFrames> TAV_GMX_PVT_hamming_weight_frm32_tab =
    const_math::tabulate<float, kWeightedClipFrames>(rising_weight);
constinit const std::array<float, kWeightedClipFrames> TAV_GMX_PVT_step_weight_frm32_tab =
    const_math::tabulate<float, kWeightedClipFrames>(
        [](size_t frame) { return frame >= kWeightedClipFrames - kRecentFrames; });
// Weights at equal distances from the two ends add up to 1.5, so the 32 weights average 0.75 and
// sum to 24. A change to the curve must keep this in step.
const float TAV_GMX_PVT_hamming_weight_frm32_inv_sum = 1.0f / (0.75f * kWeightedClipFrames);
const float TAV_GMX_PVT_step_weight_frm32_inv_sum = 1.0f / kRecentFrames;

tav_gmx_pvt_mi_feature_config tav::mi::feature_config_of(const vmr_milib_init_config& config) {
    const uint32_t row = rate_row(config);
    tav_gmx_pvt_mi_feature_config features{};
    features.rate_row = row;
    features.input_type = config.input_type;
    features.clip_start_frame = config.clip_start_frame;
    features.clip_hop = config.clip_hop;
    features.clip_frames = config.clip_frames;
    features.sben_option_a = config.sben_option_a != 0;
    features.clip32_tables = config.clip32_tables != 0;
    features.sben_option_b = config.sben_option_b != 0;

    // All three conditions are needed. A feature that follows the sub-band pointers relies on them
    // holding.
    if (config.input_type == kFilterbankInput && features.clip_frames == kWeightedClipFrames && config.clip32_tables) {
        features.subband_shift = TAV_GMX_PVT_spec_subband_max_inv_hcqmf;
        features.bass_bins = TAV_GMX_PVT_spec_bassband_bins_hcqmf_tab[row];
        features.subband_edges = &TAV_GMX_PVT_spec_subband_bins_hcqmf_tab[row];
        features.subband_reciprocals = &TAV_GMX_PVT_spec_subband_reciprocal_hcqmf_tab[row];
        // The windows point at static tables, so the returned configuration can be copied freely.
        features.windows = {{TAV_GMX_PVT_hamming_weight_frm32_tab.data(), TAV_GMX_PVT_hamming_weight_frm32_inv_sum},
                            {TAV_GMX_PVT_step_weight_frm32_tab.data(), TAV_GMX_PVT_step_weight_frm32_inv_sum}};
    }
    return features;
}
