// The content analysis as the chain sees it: a block of hybrid bins in, the seven steering values out. The chain
// gives it the enables, the pregain and the dialogue amount before every block.
#pragma once

#include <cstdint>

#include "mi/library.h"
#include "mi/steering/mapping.h"
#include "signal/clvec_buffer.h"
#include "signal/gain.h"
#include "signal/steering.h"

struct tav_gmx_pvt_mi_tav_init_info {
    int32_t sample_rate;  // the base rate
    uint32_t channels;    // not read
    float pregain;        // linear
    uint16_t pregain_shift;
    int32_t binaural;
};

struct tav_gmx_pvt_mi_tav_state {
    int32_t legacy_enable;
    int32_t binaural_enable;
    // With binaural analysis on, and only then, the input is multiplied by pregain 2^pregain_shift.
    float pregain;
    uint16_t pregain_shift;
    tav_gmx_pvt_log_gain requested_pregain;
    vmr_milib_handle* library;  // null at a rate without models
    tav_gmx_pvt_mi_smoothed_confidence mapping;
};

namespace tav::mi {

// Forgets all audio heard so far.
void clear(tav_gmx_pvt_mi_tav_state& state);

}  // namespace tav::mi

extern "C" {
uint32_t TAV_GMX_PVT_mi_tav_query_memory(int32_t binaural);
uint32_t TAV_GMX_PVT_mi_tav_query_scratch(int32_t binaural);
// Both analyses start switched off.
tav_gmx_pvt_mi_tav_state* TAV_GMX_PVT_mi_tav_init(const tav_gmx_pvt_mi_tav_init_info* info, void* memory);
// An analysis that is off stands still, and goes on from there.
void TAV_GMX_PVT_mi_tav_set_enable(tav_gmx_pvt_mi_tav_state* state, int32_t legacy, int32_t binaural);
// The gain that the audio has had before; an attenuation is undone for the analysis.
void TAV_GMX_PVT_mi_tav_set_pregain(tav_gmx_pvt_mi_tav_state* state, tav_gmx_pvt_log_gain gain);
void TAV_GMX_PVT_mi_tav_set_de_amount(tav_gmx_pvt_mi_tav_state* state, int32_t amount);
// Returns the library's status.
int32_t TAV_GMX_PVT_mi_tav_process(tav_gmx_pvt_mi_tav_state* state, const clvec_buffer* block,
                                   tav_gmx_pvt_mi_steering* steering, void* scratch);
void TAV_GMX_PVT_mi_tav_close(tav_gmx_pvt_mi_tav_state* state);
}
