// The last stage of every block: the remaining gain, the way back from hybrid bins to samples, hearing protection and
// the peak limiter. The limiter also restores the 20 dB of headroom that the input analysis and the front end took.
// A woofer channel can have a limiter of its own, so that bass does not duck the other channels.
#pragma once

#include <cstdint>

#include "core/coefs.h"
#include "dsp/filterbank/modulated.h"
#include "dynamics/hearing_protection.h"
#include "dynamics/peak_limiter.h"
#include "signal/block.h"
#include "signal/hybrid_synthesis.h"

struct tav_gmx_pvt_end_chain_state {
    // The lowest gains of the last block.
    tav_gmx_pvt_log_gain limiter_gain = 0.0f;
    tav_gmx_pvt_log_gain woofer_limiter_gain = 0.0f;

    uint32_t channels = 0;  // of the last block
    uint32_t woofer_channel = tav::kLfe;
    uint32_t max_channels = 0;
    uint32_t bands = 0;

    void* hybrid_memory = nullptr;
    tav_gmx_pvt_hybrid_synthesis* hybrid_synthesis = nullptr;
    void* filterbank_memory = nullptr;
    tav_gmx_pvt_mfb_synthesis* filterbank = nullptr;
    tav_gmx_pvt_hearing_protection_state* hearing_protection = nullptr;
    tav_gmx_pvt_zvlim_state* main_limiter = nullptr;
    tav_gmx_pvt_zvlim_state* woofer_limiter = nullptr;
};

namespace tav {

// The filters, the limiters and hearing protection.
void clear_end_chain(tav_gmx_pvt_end_chain_state& state);

}  // namespace tav

extern "C" {

uint32_t TAV_GMX_PVT_tav_gmx_end_chain_query_memory(const tav_gmx_pvt_coefs* coefs, uint32_t channels);
uint32_t TAV_GMX_PVT_tav_gmx_end_chain_query_scratch(const tav_gmx_pvt_coefs* coefs);
tav_gmx_pvt_end_chain_state* TAV_GMX_PVT_tav_gmx_end_chain_init(void* memory, uint32_t channels,
                                                                const tav_gmx_pvt_coefs* coefs);
void TAV_GMX_PVT_tav_gmx_end_chain_close(tav_gmx_pvt_end_chain_state* state);

// Uses up the block's rows. Each row of its high band must lie right behind room for the 77 low bins.
// `limiter_peak` is the ceiling, 1 for full scale. A change of the channel count restarts the output from silence.
void TAV_GMX_PVT_tav_gmx_end_chain_process(tav_gmx_pvt_end_chain_state* state, const tav_gmx_pvt_coefs* coefs,
                                           tav_gmx_pvt_cqmf_block* block, tav_gmx_pvt_sample_block* out,
                                           tav_gmx_pvt_log_gain output_gain, int32_t legacy, int32_t woofer,
                                           uint32_t woofer_channel, float limiter_peak,
                                           const tav::HearingProtectionSettings* hearing_protection, void* scratch);

// 0 while hearing protection is on.
tav_gmx_pvt_log_gain TAV_GMX_PVT_tav_gmx_end_chain_get_limiter_gain(const tav_gmx_pvt_end_chain_state* state);
tav_gmx_pvt_log_gain tav_gmx_end_chain_get_woofer_limiter_gain(const tav_gmx_pvt_end_chain_state* state);

void TAV_GMX_PVT_reset_filters(tav_gmx_pvt_end_chain_state* state, uint32_t bands);
void TAV_GMX_PVT_zvlim_clear(tav_gmx_pvt_end_chain_state* state);
void TAV_GMX_PVT_hearing_protection_clear(tav_gmx_pvt_end_chain_state* state);
}
