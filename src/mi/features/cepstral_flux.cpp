/*
 * Measures how far each frame's cepstra have moved from those of the frame before, as one number
 * per frame. The state keeps the previous cepstra beside a one-column history. Processing a frame
 * pushes its number, and processing a clip turns the collected column into statistics. The cepstra
 * come from the caller, so they must be ready before this feature sees the frame.
 */
#include "mi/features/cepstral_flux.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "mi/clip_vector.h"
#include "mi/features/cepstrum.h"
#include "mi/features/history.h"
#include "mi/state.h"

using namespace tav;
using namespace tav::mi;

struct tav_gmx_pvt_mfcc_flux_state {
    History<1> history;
    std::array<float, kCepstra> previous;
};

namespace {

using State = tav_gmx_pvt_mfcc_flux_state;

float flux(const float* cepstra, const float* previous) {
    float power = 0.0f;
    float distance = 0.0f;
    for (uint32_t i = 0; i < kCepstra; ++i) {
        power += cepstra[i] * cepstra[i] + previous[i] * previous[i];
        distance += std::fabs(cepstra[i] - previous[i]);
    }
    // Two all-zero frames would divide 0 by 0 below; they count as no change.
    if (power == 0.0f) return 0.0f;
    // The distance of 16 values with this power is largest when they are equal in size and opposite.
    const float largest_distance = 4.0f * std::sqrt(power);
    // Eight values going from 0.5 to -0.5 have power 4 and distance 8, which is the full 4 *
    // sqrt(4) and gives 1. The cap catches rounding beyond that.
    return distance < largest_distance ? distance / largest_distance : 1.0f;
}

}  // namespace

uint32_t TAV_GMX_PVT_mfcc_flux_query_memory() { return bytes_for<State>(); }
uint32_t TAV_GMX_PVT_mfcc_flux_query_scratch() { return bytes_for<Clip<1>>(); }
uint32_t TAV_GMX_PVT_mfcc_flux_query_clip_mem() { return kCepstralFluxSlot.bytes(); }

State* TAV_GMX_PVT_mfcc_flux_init(void* memory, const tav_gmx_pvt_mi_feature_config* config) {
    return make_feature<State>(memory, *config);
}

void TAV_GMX_PVT_mfcc_flux_reset(State* state, uint32_t start_frame) {
    if (state == nullptr) return;
    state->history.reset(start_frame);
    // The first frame after a reset is compared with zeros, which yields at most about 0.71.
    state->previous = {};
}

void TAV_GMX_PVT_mfcc_flux_close(State* state) { wipe(state); }

void TAV_GMX_PVT_mfcc_flux_frame_process(State* state, const float* cepstra, void*) {
    // The flux has to be taken before the copy overwrites the previous cepstra.
    state->history.push({flux(cepstra, state->previous.data())});
    std::copy_n(cepstra, kCepstra, state->previous.begin());
}

void TAV_GMX_PVT_mfcc_flux_clip_process(State* state, float* out, void* scratch) {
    state->history.take_clip(scratch).summarise(StatisticsOut::packed(out, 1));
}
