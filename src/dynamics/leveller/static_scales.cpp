#include "dynamics/leveller/static_scales.h"

#include <algorithm>

using namespace tav;

namespace {

using Record = tav_gmx_pvt_loudness_record;

constexpr float kMaxBoost = 2 * kLoudnessDoubling;

// A band counts in the linking when it carries more than a thirtieth of the programme's loudness.
constexpr uint32_t kSignificantFraction = 30;

// Changes the bands and the wideband scale alike.
template <typename Formula>
void change_all(SlotScales& scales, Formula formula) {
    map_bands(scales.bands.data(), kMaxBands, formula, scales.bands.data());
    scales.wideband = on_one_value(formula, scales.wideband);
}

struct Range {
    float low;
    float high;

    F4 operator()(F4 x) const { return select(x < low, low, fast_min(x, high)); }
};

// The louder of the two has the lower scale.
Range range_between(float recent_loudness, float recent_scale, float loudness, float scale) {
    return recent_loudness >= loudness ? Range{recent_scale, scale} : Range{scale, recent_scale};
}

float lowest_significant(const SlotScales& scales, const Record& reference, uint32_t bands, float threshold) {
    float lowest = scales.wideband;
    for (uint32_t b = 0; b < bands; ++b) {
        if (reference.specific[b] > threshold) lowest = std::min(lowest, scales.bands[b]);
    }
    return lowest;
}

void limit_to(SlotScales& scales, float highest) {
    change_all(scales, [=](F4 scale) { return fast_min(scale, highest); });
}

}  // namespace

void TAV_GMX_PVT_lvl_drc_process(const tav_gmx_pvt_drc_curve* curve, const Record* reference,
                                 const tav_gmx_pvt_sone_buffer* sone, const float* caps, uint32_t bands,
                                 uint32_t channels, float agc_gain, float reference_loudness,
                                 tav_gmx_pvt_lvl_scales* scales) {
    TAV_GMX_PVT_lvl_calc_drc_scale(curve, reference, sone, agc_gain, reference_loudness, channels, scales);
    const bool is_boost = (*scales)[channels].wideband + agc_gain > 0.0f;
    const float gate = TAV_GMX_PVT_lvl_calc_ng_scale(sone->records[channels].wideband, is_boost);
    TAV_GMX_PVT_lvl_constrain_drc_scale(caps, reference, sone, curve, agc_gain, reference_loudness, channels, scales);
    TAV_GMX_PVT_lvl_calc_drc_scale_min(reference, sone, bands, channels, scales);
    for (uint32_t slot = 0; slot <= channels; ++slot) {
        change_all((*scales)[slot], [=](F4 scale) { return clamp((scale + agc_gain) * gate, -kAlmostOne, kMaxBoost); });
    }
}

void TAV_GMX_PVT_lvl_calc_drc_scale(const tav_gmx_pvt_drc_curve* curve, const Record* reference,
                                    const tav_gmx_pvt_sone_buffer* sone, float agc_gain, float reference_loudness,
                                    uint32_t channels, tav_gmx_pvt_lvl_scales* scales) {
    const float shift = agc_gain - reference_loudness;
    const auto scale_of = [base = F4(shift + reference[channels].wideband), curve = *curve](F4 usual, F4 current) {
        return evaluate(curve, clamp_inside_unit(base - usual + current));
    };
    for (uint32_t slot = 0; slot <= channels; ++slot) {
        const Record& current = sone->records[slot];
        SlotScales& out = (*scales)[slot];
        map_bands(out.bands.data(), kMaxBands, scale_of, reference[slot].specific, current.specific);
        out.wideband = slot == channels ? TAV_GMX_PVT_compressor_calcscale(shift + current.wideband, curve)
                                        : on_one_value(scale_of, reference[slot].wideband, current.wideband);
    }
}

void TAV_GMX_PVT_lvl_constrain_drc_scale(const float* caps, const Record* reference,
                                         const tav_gmx_pvt_sone_buffer* sone, const tav_gmx_pvt_drc_curve* curve,
                                         float agc_gain, float reference_loudness, uint32_t channels,
                                         tav_gmx_pvt_lvl_scales* scales) {
    const auto constrain = [&](uint32_t slot, float shift) {
        SlotScales& own = (*scales)[slot];
        const float recent = std::min(caps[slot], reference[slot].wideband);
        const float recent_scale = TAV_GMX_PVT_compressor_calcscale(shift + recent, curve);
        const Range range = range_between(recent, recent_scale, sone->records[slot].wideband, own.wideband);
        lvl_VMR_vec_LclipLLL(own.bands.data(), range.low, range.high);
        return range;
    };
    const float shift = agc_gain - reference_loudness;
    const Range sum_range = constrain(channels, shift);
    for (uint32_t channel = 0; channel < channels; ++channel) {
        (*scales)[channel].wideband = on_one_value(sum_range, (*scales)[channel].wideband);
        constrain(channel, shift + reference[channels].wideband - reference[channel].wideband);
    }
}

void TAV_GMX_PVT_lvl_calc_drc_scale_min(const Record* reference, const tav_gmx_pvt_sone_buffer* sone, uint32_t bands,
                                        uint32_t channels, tav_gmx_pvt_lvl_scales* scales) {
    const float usual = reference[channels].wideband;
    if (sone->records[channels].wideband > usual) return;
    const float band_threshold = usual - TAV_GMX_PVT_A_ZV_SONE_TO_NORM_LOG_SONE[kSignificantFraction];
    float lowest = lowest_significant((*scales)[channels], reference[channels], bands, band_threshold);
    limit_to((*scales)[channels], lowest);

    // A channel counts when it carries more than an equal share.
    const float channel_threshold = usual - TAV_GMX_PVT_A_ZV_SONE_TO_NORM_LOG_SONE[channels];
    for (uint32_t channel = 0; channel < channels; ++channel) {
        if (reference[channel].wideband <= channel_threshold) continue;
        lowest = std::min(lowest, lowest_significant((*scales)[channel], reference[channel], bands, band_threshold));
    }
    for (uint32_t channel = 0; channel < channels; ++channel) limit_to((*scales)[channel], lowest);
}

float TAV_GMX_PVT_lvl_calc_ng_scale(float loudness, int32_t enable) {
    constexpr float kGateClosed = 0.24094655f;
    constexpr float kOpeningPerLoudness = 0.5845423f * 4;
    if (!enable || loudness >= kQuietLoudness) return kAlmostOne;
    if (loudness < kGateClosed) return 0.0f;
    const float opening = (loudness - kGateClosed) * kOpeningPerLoudness;
    const float square = opening * opening;
    return square * square * opening;
}

void lvl_VMR_vec_LclipLLL(float* row, float low, float high) { map_bands(row, kMaxBands, Range{low, high}, row); }
