// The fast half of the leveller, a compressor that works on loudness. It smooths the static scales over time, attacking
// at once and releasing at the pace of the auditory events, then across the bands, and adds them to the sone buffer.
#pragma once

#include <array>
#include <cstdint>

#include "dynamics/leveller/band_smoother.h"
#include "dynamics/leveller/drc_conversion.h"
#include "dynamics/leveller/event_detector.h"
#include "dynamics/leveller/static_scales.h"

struct tav_gmx_pvt_leveler_params {
    tav_gmx_pvt_band_smoother smoother;
    tav_gmx_pvt_leveler_timing timing;
    float attack_exponent;  // minus the duration of a block in seconds
    uint32_t hold_blocks;   // after this long a pause, a boost is released without waiting for events
};

// Smoothed over time, by slot.
struct tav_gmx_pvt_leveler_state {
    std::array<tav::BandArray, tav::kMaxLoudnessSlots> band_scale;
    std::array<float, tav::kMaxLoudnessSlots> wideband_scale;
    std::array<tav::BandArray, tav::kMaxLoudnessSlots> band_loudness;
    std::array<float, tav::kMaxLoudnessSlots> wideband_loudness;
    bool release_mode;    // at the last event the loudness had fallen to half or less
    uint32_t hold_count;  // quiet blocks in a row
};

// Worked out once per block, for all slots and bands.
struct tav_gmx_pvt_lvl_smoothing_params {
    float paced_release;
    float paced_fast_release;
    float paced_attack;
    bool release_mode;
    bool is_long_pause;
    bool is_leaving_pause;
};

namespace tav {

// By channel and band, 0..1: how closely a channel follows the sum and the AGC, and so how far the gain calculation may
// treat the channels as one.
using CouplingWeights = std::array<BandArray, kMaxAnalysedChannels>;

// What the other stages have found in this block.
struct LevelerInput {
    uint32_t channels;
    uint32_t bands;
    const tav_gmx_pvt_loudness_record* agc_loudness;
    const tav_gmx_pvt_loudness_record* agc_reference;
    float agc_gain;
    float reference_loudness;
    tav_gmx_pvt_asa_event_result events;
    bool program_change;
    const tav_gmx_pvt_drc_curve* curve;
    const tav_gmx_pvt_leveler_timing* timing;  // null for that of the tuning
    float cut_floor;
    float noise_attenuation;
};

}  // namespace tav

extern "C" {

uint32_t TAV_GMX_PVT_leveler_query_memory();
tav_gmx_pvt_leveler_state* TAV_GMX_PVT_leveler_init(uint32_t channels, uint32_t bands, void* memory);
// Keeps `release_mode` and `hold_count`.
void TAV_GMX_PVT_leveler_reset(tav_gmx_pvt_leveler_state* state, uint32_t channels, uint32_t bands);

void TAV_GMX_PVT_leveler_process(tav_gmx_pvt_leveler_state* state, const tav_gmx_pvt_leveler_params* params,
                                 const tav::LevelerInput* input, tav::CouplingWeights* coupling,
                                 const tav_gmx_pvt_sone_buffer* sone);

// Counts quiet blocks; returns 1 from `hold_blocks` on.
int32_t TAV_GMX_PVT_lvl_noisegate_process(uint32_t* count, float loudness, uint32_t hold_blocks);

// From the wideband values of the sum slot.
void TAV_GMX_PVT_lvl_configure_smoothing_params(tav_gmx_pvt_leveler_state* state,
                                                const tav_gmx_pvt_leveler_params* params, float attack_weight,
                                                float release_weight, int32_t event, float loudness,
                                                float smoothed_loudness, float smoothed_scale, float scale,
                                                const tav_gmx_pvt_leveler_timing* timing,
                                                tav_gmx_pvt_lvl_smoothing_params* out);

// 0..1 as the smoothed loudness stands up to a doubling above the AGC's. Returns the wideband weight, which bounds
// those of the bands.
float TAV_GMX_PVT_lvl_calc_release_accel(const tav_gmx_pvt_loudness_record* agc, const float* band_loudness,
                                         float wideband_loudness, uint32_t bands, float* band_acceleration);

// One step of a loudness and its scale, and the same for a whole slot.
void TAV_GMX_PVT_lvl_calc_single_ts_loudness(const tav_gmx_pvt_leveler_timing* timing,
                                             const tav_gmx_pvt_lvl_smoothing_params* smoothing, float loudness,
                                             float scale, float acceleration, float* smoothed_loudness,
                                             float* smoothed_scale);
void TAV_GMX_PVT_lvl_smooth_scale_time(const tav_gmx_pvt_leveler_timing* timing, const tav::SlotScales* scales,
                                       const tav_gmx_pvt_lvl_smoothing_params* smoothing, uint32_t bands,
                                       float acceleration, const float* band_acceleration,
                                       const tav_gmx_pvt_loudness_record* current, float* wideband_loudness,
                                       float* band_loudness, float* wideband_scale, float* band_scale);

// Smooths across the bands, except that a band in an accelerated release keeps its own deeper cut.
void TAV_GMX_PVT_lvl_smooth_scale_band(const tav_gmx_pvt_band_smoother* smoother, uint32_t bands,
                                       const float* band_acceleration, const float* band_scale, float* out);
}
