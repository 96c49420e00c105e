/*
 * Compares each frame with the one before it and keeps one number from 0 to 1 in a history, which
 * is summarised for each clip. The state holds a copy of the last frame, so frames must arrive in
 * order, and a reset has to clear both that copy and the history.
 */
#include "mi/features/spectral_flux.h"

#include <algorithm>
#include <cmath>

#include "mi/clip_vector.h"
#include "mi/features/history.h"
#include "mi/state.h"

using namespace tav;
using namespace tav::mi;

struct tav_gmx_pvt_spec_flux_state {
    History<1> history;
    // Held by value, so the comparison does not depend on the caller keeping its frame.
    tav_gmx_pvt_mi_frame previous;
};

namespace {

using State = tav_gmx_pvt_spec_flux_state;

// A pair of frames this many octaves below the reference is silence.
constexpr int32_t kSilenceOctaves = 16;

float flux(const tav_gmx_pvt_mi_frame& frame, const tav_gmx_pvt_mi_frame& previous) {
    // Both frames are brought to the smaller exponent, so the gains never exceed 1. With exponents
    // 3 and 5 the gains are 1 and 1/4.
    const int32_t exponent = std::min(frame.exponent, previous.exponent);
    const float gain = power_of_two(exponent - frame.exponent);
    const float previous_gain = power_of_two(exponent - previous.exponent);
    const float mean_energy = 0.5f * (frame.energy * gain + previous.energy * previous_gain);
    const float silence = power_of_two(exponent - frame.energy_shift - frame.reference_exponent - kSilenceOctaves);
    // Guards the division below, and turns a NaN energy into 0.
    if (!(silence < mean_energy)) return 0.0f;

    float distance = 0.0f;
    for (uint32_t bin = 0; bin < frame.bins; ++bin) {
        distance += std::fabs(frame.magnitudes[bin] * gain - previous.magnitudes[bin] * previous_gain);
    }
    // Half the distance over half the summed energy: a lone bin going from 1 to 3 gives 2 / 4 =
    // 0.5. The limit of 1 absorbs rounding.
    distance *= 0.5f * power_of_two(-frame.energy_shift);
    return distance < mean_energy ? distance / mean_energy : 1.0f;
}

}  // namespace

uint32_t TAV_GMX_PVT_spec_flux_query_memory() { return bytes_for<State>(); }
uint32_t TAV_GMX_PVT_spec_flux_query_scratch() { return bytes_for<Clip<1>>(); }
uint32_t TAV_GMX_PVT_spec_flux_query_clip_mem() { return kSpectralFluxSlot.bytes(); }

State* TAV_GMX_PVT_spec_flux_init(void* memory, const tav_gmx_pvt_mi_feature_config* config) {
    return make_feature<State>(memory, *config);
}

void TAV_GMX_PVT_spec_flux_reset(State* state, uint32_t start_frame) {
    if (state == nullptr) return;
    state->history.reset(start_frame);
    state->previous = {};
}

void TAV_GMX_PVT_spec_flux_close(State* state) { wipe(state); }

void TAV_GMX_PVT_spec_flux_frame_process(State* state, const tav_gmx_pvt_mi_frame* frame) {
    // The flux must be computed before the copy below replaces the previous frame.
    state->history.push({flux(*frame, state->previous)});
    state->previous = *frame;
}

void TAV_GMX_PVT_spec_flux_clip_process(State* state, float* out, void* scratch) {
    state->history.take_clip(scratch).summarise(StatisticsOut::packed(out, 1));
}
