// The headphone height virtualizer: the light way from 5.1 .. 7.1.4 to two ears. Each channel reaches the ears through
// fixed gains of a head, and the sum of all but the LFE feeds a small room. The source distance, 4..64, sets the
// balance of the two: the room gains 6 dB on the direct sound with every doubling. Rows have room for 80 bins.
#pragma once

#include <cstdint>

#include "signal/clvec_buffer.h"
#include "spatial/height/coefs.h"
#include "spatial/height/reverb.h"

struct tav_gmx_pvt_hp_height {
    tav_gmx_pvt_hp_height_fdn_allpass* diffuser;
    tav_gmx_pvt_hp_height_reverb* reverb;
    int32_t distance;  // that the gains are for; 0 before the first block
    float hrtf_gain;
    float fdn_gain;
};

extern "C" {

uint32_t TAV_GMX_PVT_hp_height_query_memory();
uint32_t TAV_GMX_PVT_hp_height_query_scratch(uint32_t ignored, uint32_t channels);
tav_gmx_pvt_hp_height* TAV_GMX_PVT_hp_height_init(void* memory);

// Leaves the ears in channels 0 and 1, and returns the block's new channel count.
uint32_t TAV_GMX_PVT_hp_height_process(tav_gmx_pvt_hp_height* state, const tav_gmx_pvt_hp_height_coefs* coefs,
                                       clvec_buffer* block, void* scratch, int32_t distance);

void TAV_GMX_PVT_calculate_hrtf_and_fdn_downmix_gains(int32_t distance, float* hrtf_gain, float* fdn_gain);

// The two halves of one slot. Between them the direct sound of the ears is in channels 2 and 3 of `slot`, and the
// room's input in the one row of `work`.
void hp_height_hrtf_and_fdn_downmix_process(const clvec_buffer* slot, const clvec_buffer* work,
                                            const vmr_complex* const* hrtf_rows, float hrtf_gain, float fdn_gain);
void hp_height_fdn_and_hrtfsum_process(tav_gmx_pvt_hp_height_fdn_allpass* diffuser,
                                       tav_gmx_pvt_hp_height_reverb* reverb, const tav_gmx_pvt_hp_height_coefs* coefs,
                                       const clvec_buffer* work, const clvec_buffer* slot);

// The room alone, for one slot: from channel 0 to channels 0 and 1.
void TAV_GMX_PVT_hp_height_fdn_process(tav_gmx_pvt_hp_height_fdn_allpass* diffuser,
                                       tav_gmx_pvt_hp_height_reverb* reverb, const tav_gmx_pvt_hp_height_coefs* coefs,
                                       clvec_buffer* slot);
// Adds the room of channel 2 to channels 0 and 1, and makes the block a stereo one. Needs the scratch of two channels.
void TAV_GMX_PVT_hp_height_fdn_ane_mixing_process(tav_gmx_pvt_hp_height* state,
                                                  const tav_gmx_pvt_hp_height_coefs* coefs, clvec_buffer* block,
                                                  void* scratch);
}
