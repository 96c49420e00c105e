// The adaptive speaker virtualizer: makes two loudspeakers deliver a binaural pair to the ears.
//
// It works around the headphone renderer. Before it, the centre is set aside, since the loudspeakers place it well
// enough themselves. After it, the crosstalk from each loudspeaker to the far ear is cancelled, a slow gain per band
// takes back the level that this adds, and the centre returns untouched.
#pragma once

#include <cstdint>

#include "signal/clvec_buffer.h"
#include "spatial/speaker/adaptive_tables.h"

namespace tav {

// Of one band, summed over both channels.
template <typename T>
struct CrosstalkEnergies {
    T input;
    T speakers;  // after the canceller
    T ears;      // and after the way to the ears
};

}  // namespace tav

struct tav_gmx_pvt_asv {
    uint32_t speaker_angle;
    uint32_t rate;
    uint32_t bands;  // with cancellation
    const tav::SymmetricMatrix* canceller;
    const tav::SymmetricMatrix* speaker_paths;
    const float* front_eq;
    float smoothing;
    tav::CrosstalkEnergies<float>* smoothed;  // per band
};

extern "C" {
// `bands` is at least 17, `rate` a base rate, and `speaker_angle` half the angle between the loudspeakers in degrees.
uint32_t TAV_GMX_PVT_asv_query_memory(uint32_t bands);
uint32_t TAV_GMX_PVT_asv_query_scratch();
tav_gmx_pvt_asv* TAV_GMX_PVT_asv_init(uint32_t bands, uint32_t rate, uint32_t speaker_angle, void* memory);
void TAV_GMX_PVT_asv_reset(tav_gmx_pvt_asv* state, uint32_t bands);
void TAV_GMX_PVT_asv_update(tav_gmx_pvt_asv* state, uint32_t rate, uint32_t speaker_angle);

// Before the renderer. Moves the centre into the one channel of `centre` and equalises the others, except the LFE.
void TAV_GMX_PVT_asv_direction_eq(const tav_gmx_pvt_asv* state, const clvec_buffer* block, const clvec_buffer* centre);

// After the renderer, on channels 0 and 1. Bins below `start_bin` get no cancellation.
void TAV_GMX_PVT_asv_process(tav_gmx_pvt_asv* state, const clvec_buffer* block, const clvec_buffer* centre,
                             uint32_t start_bin, const uint32_t* band_ends);
}
