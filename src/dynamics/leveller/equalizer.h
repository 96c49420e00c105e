// The intelligent equalizer. It follows the spectral balance that the programme will have behind the leveller and adds
// the changes of loudness that move it toward the preset. It keeps tracking while it is off, and so starts settled.
#pragma once

#include <cstdint>

#include "dynamics/leveller/band_smoother.h"
#include "dynamics/leveller/ieq_preset.h"
#include "dynamics/leveller/sone_buffer.h"

// One-pole weights of the previous value.
struct tav_gmx_pvt_ieq_params {
    tav::BandArray gain_release;
    tav::BandArray tracker_attack;
    float tracker_release;
};

struct tav_gmx_pvt_ieq_state {
    tav::BandArray tracked_loudness;  // linear, 0..1
    tav::BandArray band_gain;         // in the unit of the accumulators
};

namespace tav {

struct EqualizerInput {
    uint32_t channels;
    uint32_t bands;
    bool enable;
    float amount;
    const tav_gmx_pvt_ieq_preset* preset;
    bool preset_changed;
    const tav_gmx_pvt_loudness_record* reference;  // the AGC's, of the sum slot
    float agc_gain;
    float adapt_weight;
    float release_weight;
    float steering_weight;
    bool program_change;
};

}  // namespace tav

extern "C" {

uint32_t TAV_GMX_PVT_intelligent_eq_query_memory(uint32_t bands);
tav_gmx_pvt_ieq_state* TAV_GMX_PVT_intelligent_eq_init(uint32_t bands, void* memory);
void TAV_GMX_PVT_ieq_reset(tav_gmx_pvt_ieq_state* state, uint32_t bands);

// `reported` may be null.
void TAV_GMX_PVT_intelligent_eq_process(tav_gmx_pvt_ieq_state* state, const tav_gmx_pvt_ieq_params* params,
                                        const tav_gmx_pvt_band_smoother* smoother, const tav::EqualizerInput* input,
                                        const tav_gmx_pvt_sone_buffer* sone,
                                        tav_gmx_pvt_band_gain_accumulator* reported);
}
