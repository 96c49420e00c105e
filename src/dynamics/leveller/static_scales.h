// The change of loudness that the leveller wants for a block, before any smoothing: its curve, applied to how far each
// band stands from the AGC's reference, then reined in so that neither the timbre nor the image moves much.
//
// `channels` counts the analysed channels; slot `channels` is their sum. `reference` is the AGC's `agc_reference`.
#pragma once

#include <array>
#include <cstdint>

#include "dynamics/leveller/drc_curve.h"
#include "dynamics/leveller/sone_buffer.h"

namespace tav {

struct alignas(kRowAlignment) SlotScales {
    BandArray bands;
    float wideband;
};

}  // namespace tav

using tav_gmx_pvt_lvl_scales = std::array<tav::SlotScales, tav::kMaxLoudnessSlots>;

extern "C" {

// All of the below, with the AGC's gain added and the result gated and bounded.
void TAV_GMX_PVT_lvl_drc_process(const tav_gmx_pvt_drc_curve* curve, const tav_gmx_pvt_loudness_record* reference,
                                 const tav_gmx_pvt_sone_buffer* sone, const float* caps, uint32_t bands,
                                 uint32_t channels, float agc_gain, float reference_loudness,
                                 tav_gmx_pvt_lvl_scales* scales);

void TAV_GMX_PVT_lvl_calc_drc_scale(const tav_gmx_pvt_drc_curve* curve, const tav_gmx_pvt_loudness_record* reference,
                                    const tav_gmx_pvt_sone_buffer* sone, float agc_gain, float reference_loudness,
                                    uint32_t channels, tav_gmx_pvt_lvl_scales* scales);

// Keeps a slot's bands between its wideband scale and the scale of its recent loudness, `caps[slot]`.
void TAV_GMX_PVT_lvl_constrain_drc_scale(const float* caps, const tav_gmx_pvt_loudness_record* reference,
                                         const tav_gmx_pvt_sone_buffer* sone, const tav_gmx_pvt_drc_curve* curve,
                                         float agc_gain, float reference_loudness, uint32_t channels,
                                         tav_gmx_pvt_lvl_scales* scales);

// While the programme is softer than its reference, nothing is boosted more than its significant bands and channels.
void TAV_GMX_PVT_lvl_calc_drc_scale_min(const tav_gmx_pvt_loudness_record* reference,
                                        const tav_gmx_pvt_sone_buffer* sone, uint32_t bands, uint32_t channels,
                                        tav_gmx_pvt_lvl_scales* scales);

// The share of a boost that is left at this loudness, 0..1.
float TAV_GMX_PVT_lvl_calc_ng_scale(float loudness, int32_t enable);

// Clips a whole row. Where the bounds cross, a value below `low` becomes `low`.
void lvl_VMR_vec_LclipLLL(float* row, float low, float high);
}
