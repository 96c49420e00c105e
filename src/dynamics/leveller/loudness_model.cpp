/*
 * Carries the smoothed excitation of each slot from block to block and turns it into a loudness
 * record. Within a slot the order is fixed: the smoothing updates the state, the specific loudness
 * is derived from that, and the wideband loudness takes both.
 */
#include "dynamics/leveller/loudness_model.h"

#include <algorithm>

#include "dynamics/leveller/specific_loudness.h"

using namespace tav;

namespace {

// This is 10 / 130, as 130 dB make one unit of the logarithmic scale.
constexpr tav_gmx_pvt_log_gain kOnsetJump = 0.076923065f;  // 10 dB

}  // namespace

uint32_t TAV_GMX_PVT_loudness_query_memory(uint32_t slots, uint32_t /*bands*/) {
    return excitation_history_bytes(slots);
}

ExcitationHistory* TAV_GMX_PVT_loudness_init(uint32_t slots, uint32_t /*bands*/, void* memory) {
    return init_excitation_history(slots, memory);
}

void TAV_GMX_PVT_loudness_process(ExcitationHistory* state, const LoudnessParams* params, int32_t reset,
                                  const tav_gmx_pvt_band_vector* excitation, const tav_gmx_pvt_sone_buffer* sone) {
    const uint32_t bands = excitation->bands;
    for (uint32_t slot = 0; slot < excitation->channels; ++slot) {
        float* smoothed = state->channels[slot].data();
        tav_gmx_pvt_loudness_record& record = sone->records[slot];
        TAV_GMX_PVT_ldn_smoothing_process(excitation->rows[slot], bands, reset, true, &params->fast, &params->normal,
                                          kOnsetJump, smoothed);
        TAV_GMX_PVT_ldn_specific_loudness_transform(bands, smoothed, record.specific);
        // Later stages work on whole rows.
        std::fill(record.specific + bands, record.specific + kMaxBands, kInaudible);
        record.wideband = TAV_GMX_PVT_ldn_wb_loudness_transform(bands, smoothed, record.specific);
        // The leveller adds its scales to this row, so the sums of the previous block have to go
        // first.
        std::fill_n(sone->accumulators[slot], kMaxBands, 0.0f);
    }
}
