/*
 * Decides from the input layout, the output mode and the decoder settings which upmix a block
 * gets, and holds the matrices that carry the high band along. choose_upmix first looks at the
 * matrix upmixer; only when that is off does choose_plan work out a target layout and search
 * kPlanRows for it. The result points to constant tables and owns nothing. A null mode means no
 * upmix, and upmix compares the mode pointer with the last one to notice a change.
 */
#include "core/chain/upmix_choice.h"

#include <algorithm>

#include "core/params/output_routing.h"

// A layout without heights takes the first rows of the matrix for its base.
// clang-format off
extern "C" constexpr float TAV_GMX_PVT_A_TAV_GMX_HF_UPMIX_STEREO_TO_5D1DX[8 * 2] = {
    0.6035f, 0.3389f,
    0.3389f, 0.6035f,
    0.25f, 0.25f,
    0, 0,
    0.6343f, -0.3409f,
    -0.3409f, 0.6343f,
    0.75f, 0.25f,
    0.25f, 0.75f};

extern "C" constexpr float TAV_GMX_PVT_A_TAV_GMX_HF_UPMIX_STEREO_TO_7D1DX[10 * 2] = {
    0.5303f, 0.3391f,
    0.3391f, 0.5303f,
    0.25f, 0.25f,
    0, 0,
    0.5608f, -0.0445f,
    -0.0445f, 0.5608f,
    0.4877f, -0.217f,
    -0.217f, 0.4877f,
    0.75f, 0.25f,
    0.25f, 0.75f};

// The six input channels pass unchanged. Each height takes 0.375 of the front and the surround on
// its own side and 0.125 of those opposite, which adds up to 1; the centre and the LFE stay out.
extern "C" constexpr float TAV_GMX_PVT_A_TAV_GMX_HF_UPMIX_5D1_TO_5D1D2[8 * 6] = {
    1, 0, 0, 0, 0, 0,
    0, 1, 0, 0, 0, 0,
    0, 0, 1, 0, 0, 0,
    0, 0, 0, 1, 0, 0,
    0, 0, 0, 0, 1, 0,
    0, 0, 0, 0, 0, 1,
    0.375f, 0.125f, 0, 0, 0.375f, 0.125f,
    0.125f, 0.375f, 0, 0, 0.125f, 0.375f};

extern "C" constexpr float TAV_GMX_PVT_A_TAV_GMX_HF_UPMIX_5D1_TO_7D1DX[10 * 6] = {
    1, 0, 0, 0, 0, 0,
    0, 1, 0, 0, 0, 0,
    0, 0, 1, 0, 0, 0,
    0, 0, 0, 1, 0, 0,
    0, 0, 0, 0, 0.7539f, 0.3156f,
    0, 0, 0, 0, 0.3156f, 0.7539f,
    0, 0, 0, 0, 0.8054f, 0.0953f,
    0, 0, 0, 0, 0.0953f, 0.8054f,
    0.375f, 0.125f, 0, 0, 0.375f, 0.125f,
    0.125f, 0.375f, 0, 0, 0.125f, 0.375f};

// Folds the rear pair into the surrounds at full level while the heights are derived from front,
// surround and rear alike.
extern "C" constexpr float TAV_GMX_PVT_A_TAV_GMX_HF_UPMIX_7D1_TO_5D1D2[8 * 8] = {
    1, 0, 0, 0, 0, 0, 0, 0,
    0, 1, 0, 0, 0, 0, 0, 0,
    0, 0, 1, 0, 0, 0, 0, 0,
    0, 0, 0, 1, 0, 0, 0, 0,
    0, 0, 0, 0, 1, 0, 1, 0,
    0, 0, 0, 0, 0, 1, 0, 1,
    0.375f, 0.125f, 0, 0, 0.375f, 0.125f, 0.375f, 0.125f,
    0.125f, 0.375f, 0, 0, 0.125f, 0.375f, 0.125f, 0.375f};

extern "C" constexpr float TAV_GMX_PVT_A_TAV_GMX_HF_UPMIX_7D1_TO_7D1D2[10 * 8] = {
    1, 0, 0, 0, 0, 0, 0, 0,
    0, 1, 0, 0, 0, 0, 0, 0,
    0, 0, 1, 0, 0, 0, 0, 0,
    0, 0, 0, 1, 0, 0, 0, 0,
    0, 0, 0, 0, 1, 0, 0, 0,
    0, 0, 0, 0, 0, 1, 0, 0,
    0, 0, 0, 0, 0, 0, 1, 0,
    0, 0, 0, 0, 0, 0, 0, 1,
    0.375f, 0.125f, 0, 0, 0.375f, 0.125f, 0.375f, 0.125f,
    0.125f, 0.375f, 0, 0, 0.125f, 0.375f, 0.125f, 0.375f};
// clang-format on

namespace tav {
namespace {

// One combination of input and target layout. The search takes the first match, so a combination
// should appear once.
struct PlanRow {
    tav_gmx_process_format input;
    tav_gmx_process_format target;
    const float* high_band_matrix;
    const tav_gmx_pvt_upmix_mode* plain;
    // Falls back to `plain`, which must be declared before it. The stereo rows rely on this,
    // having no centre to keep.
    const tav_gmx_pvt_upmix_mode* keeping_centre = plain;
};

// Combinations that are not listed, such as 7.1 to 5.1 or an input with heights, get no plan. The
// matrix is null where input and target are the same layout, as the high band then stays where it
// is.
constexpr PlanRow kPlanRows[] = {
    {kStereo, k5_1, TAV_GMX_PVT_A_TAV_GMX_HF_UPMIX_STEREO_TO_5D1DX, &TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_5CH1},
    {kStereo, k7_1, TAV_GMX_PVT_A_TAV_GMX_HF_UPMIX_STEREO_TO_7D1DX, &TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_7CH1},
    {kStereo, k5_1_2, TAV_GMX_PVT_A_TAV_GMX_HF_UPMIX_STEREO_TO_5D1DX, &TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_5D1D2},
    {kStereo, k7_1_2, TAV_GMX_PVT_A_TAV_GMX_HF_UPMIX_STEREO_TO_7D1DX, &TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_7D1D2},
    {k5_1, k5_1, nullptr, &TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_5CH1, &TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_5CH1_CC},
    {k5_1, k7_1, TAV_GMX_PVT_A_TAV_GMX_HF_UPMIX_5D1_TO_7D1DX, &TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_7CH1,
     &TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_7CH1_CC},
    {k5_1, k5_1_2, TAV_GMX_PVT_A_TAV_GMX_HF_UPMIX_5D1_TO_5D1D2, &TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_5D1D2,
     &TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_5D1D2_CC},
    {k5_1, k7_1_2, TAV_GMX_PVT_A_TAV_GMX_HF_UPMIX_5D1_TO_7D1DX, &TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_7D1D2,
     &TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_7D1D2_CC},
    {k7_1, k7_1, nullptr, &TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_7CH1, &TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_7CH1_CC},
    {k7_1, k5_1_2, TAV_GMX_PVT_A_TAV_GMX_HF_UPMIX_7D1_TO_5D1D2, &TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_5D1D2,
     &TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_5D1D2_CC},
    {k7_1, k7_1_2, TAV_GMX_PVT_A_TAV_GMX_HF_UPMIX_7D1_TO_7D1D2, &TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_7D1D2,
     &TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_7D1D2_CC},
};

// Three virtualizer modes keep the rear pair of an input that has one. No plan makes four heights: the output stage
// splits two.
tav_gmx_process_format plan_target(tav_gmx_process_format input, tav_gmx_output_mode mode) {
    if (is_headphone_mode(mode) || mode == TAV_GMX_OUTPUT_VIRTUAL_5_1) {
        // The larger base wins: stereo becomes 5.1 and 7.1 stays 7.1. Only the headphone height
        // mode adds two heights, so 7.1 becomes 7.1.2 there.
        return make_format(std::max(base_layout(input), base_layout(k5_1)), 1,
                           mode == TAV_GMX_OUTPUT_HEADPHONE_HEIGHT ? 2 : 0);
    }
    const tav_gmx_process_format output = TAV_GMX_PVT_tav_gmx_get_process_format(mode);
    // At most two heights are asked for: an output of 7.1.4 gives a target of 7.1.2.
    return make_format(base_layout(output), lfe_count(output), std::min(height_count(output), 2u));
}

// A 5.1 input for a 7.1.4 output finds the row to 7.1.2, while 5.1 for a plain 5.1 output returns
// an empty choice.
UpmixChoice choose_plan(tav_gmx_process_format input, tav_gmx_output_mode mode, bool keeps_centre) {
    const tav_gmx_process_format target = plan_target(input, mode);
    const bool feeds_virtualizer = is_headphone_mode(mode) || is_speaker_mode(mode);
    // Steering anew within one layout helps only a virtualizer.
    if (input == target && !feeds_virtualizer) return {};
    for (const PlanRow& row : kPlanRows) {
        if (row.input == input && row.target == target) {
            return {keeps_centre ? row.keeping_centre : row.plain, row.target, row.high_band_matrix, feeds_virtualizer};
        }
    }
    // No row matches, so the mode is null and the block keeps its layout.
    return {};
}

}  // namespace

// The matrix upmixer runs whatever the output mode, and switches the plans off for every other input too.
UpmixChoice choose_upmix(const SurroundDecoder& decoder, tav_gmx_process_format input, tav_gmx_output_mode output_mode,
                         bool keeps_centre) {
    if (!decoder.ltrt3d_enable.active) {
        return decoder.enable.active ? choose_plan(input, output_mode, keeps_centre) : UpmixChoice{};
    }
    if (input != kStereo || decoder.ltrt3d_mode.active == Ltrt3dMode::kNoUpmix) return {};
    // Only mode and target are given. The high-band matrix stays null, so upmix does not mix the
    // high band. A mode setting that is neither this one nor kNoUpmix gets 7.1.4.
    if (decoder.ltrt3d_mode.active == Ltrt3dMode::kTo5_1_2) return {&TAV_UPMIX_MODE_STEREO_TO_5D1D2_GAMING, k5_1_2};
    return {&TAV_UPMIX_MODE_STEREO_TO_7D1D4_GAMING, k7_1_4};
}

}  // namespace tav
