/*
 * Sets up and drives the stage ahead of the features, passing each slot of filterbank input to the
 * spectrum calculation, which writes into the shared buffer. For PCM input a resampler and a
 * downmix are also placed in the same block of memory. One layout function serves both the size
 * query and the initialisation, so the two need the same config.
 */
#include "mi/preprocess.h"

#include <algorithm>

#include "base/arena.h"
#include "mi/spectrum.h"
#include "mi/state.h"

using namespace tav;
using namespace tav::mi;

struct tav_gmx_pvt_mi_pre_state {
    tav_gmx_pvt_spec_calc_state* spectrum;
    tav_gmx_pvt_resample_state* resampler;  // null for filterbank input, like the downmix
    tav_gmx_pvt_down_mix_state* downmix;
};

namespace {

using State = tav_gmx_pvt_mi_pre_state;

constexpr uint32_t kResamplingFactor = 2;

State* lay_out(Arena& arena, const vmr_milib_init_config* config) {
    const bool is_pcm = config->input_type == kPcmInput;
    auto* state = arena.make<State>();
    void* spectrum = arena.take_bytes(TAV_GMX_PVT_spec_calc_query_memory());
    // Filterbank input takes zero bytes for these two blocks, and the pointers that come back are
    // not stored.
    void* resampler = arena.take_bytes(is_pcm ? TAV_GMX_PVT_resample_query_memory() : 0);
    void* downmix = arena.take_bytes(is_pcm ? TAV_GMX_PVT_down_mix_query_memory() : 0);
    // The counting pass stops here, as there is nothing yet to initialise.
    if (arena.is_counting()) return nullptr;

    state->spectrum = TAV_GMX_PVT_spec_calc_init(spectrum, config);
    if (is_pcm) {
        state->resampler = TAV_GMX_PVT_resample_init(resampler, config);
        // The downmix is set up for one channel.
        state->downmix = TAV_GMX_PVT_down_mix_init(downmix, 1);
    }
    return state;
}

}  // namespace

uint32_t TAV_GMX_PVT_mi_pre_query_memory(const vmr_milib_init_config* config) { return bytes_for(lay_out, config); }

uint32_t TAV_GMX_PVT_mi_pre_query_scratch(const vmr_milib_init_config*) {
    // The larger of the two needs covers either stage, whatever the input type, so the config is
    // not consulted.
    return std::max(TAV_GMX_PVT_spec_calc_query_scratch(), TAV_GMX_PVT_down_mix_query_scratch());
}

State* TAV_GMX_PVT_mi_pre_init(void* memory, const vmr_milib_init_config* config) {
    Arena arena(memory);
    return lay_out(arena, config);
}

void TAV_GMX_PVT_mi_pre_reset(State* state) {
    // Only the spectrum stage is reset; the other two hold nothing but settings from their
    // initialisation.
    if (state != nullptr) TAV_GMX_PVT_spec_calc_reset(state->spectrum);
}

void TAV_GMX_PVT_mi_pre_set_binaural_enable(State* state, int32_t on) {
    if (state != nullptr) TAV_GMX_PVT_spec_calc_set_binaural_enable(state->spectrum, on);
}

void TAV_GMX_PVT_mi_pre_close(State* state) {
    if (state == nullptr) return;
    TAV_GMX_PVT_spec_calc_close(state->spectrum);
    // For filterbank input this pointer and the next are null, so both close functions, and the
    // wipe inside them, have to accept null.
    TAV_GMX_PVT_resample_close(state->resampler);
    TAV_GMX_PVT_down_mix_close(state->downmix);
    wipe(state);
}

void TAV_GMX_PVT_mi_pre_process(State* state, const clvec_buffer* input, tav_gmx_pvt_mi_buffer* buffer, void* scratch) {
    // The spectrum stage returns at once for PCM input and leaves the buffer as it was.
    TAV_GMX_PVT_spec_calc_process(state->spectrum, input, buffer, scratch);
}

uint32_t TAV_GMX_PVT_resample_query_memory() { return bytes_for<tav_gmx_pvt_resample_state>(); }

tav_gmx_pvt_resample_state* TAV_GMX_PVT_resample_init(void* memory, const vmr_milib_init_config* config) {
    auto* state = make_in<tav_gmx_pvt_resample_state>(memory);
    state->factor = kResamplingFactor;
    // At half rate a block of 2048 samples comes to 1024. For the other PCM options the length is
    // not set here.
    if (config->pcm_option == kHalfRatePcm) state->output_length = config->frame_length / kResamplingFactor;
    return state;
}

void TAV_GMX_PVT_resample_close(tav_gmx_pvt_resample_state* state) { wipe(state); }

uint32_t TAV_GMX_PVT_down_mix_query_memory() { return bytes_for<tav_gmx_pvt_down_mix_state>(); }
uint32_t TAV_GMX_PVT_down_mix_query_scratch() { return 0; }

tav_gmx_pvt_down_mix_state* TAV_GMX_PVT_down_mix_init(void* memory, uint32_t channels) {
    auto* state = make_in<tav_gmx_pvt_down_mix_state>(memory);
    state->channels = channels;
    return state;
}

void TAV_GMX_PVT_down_mix_close(tav_gmx_pvt_down_mix_state* state) { wipe(state); }
