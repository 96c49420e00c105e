/*
 * Runs the analysis library on a block and turns its confidences into steering values. The caller
 * sizes and provides the memory, init places the state and the library in it, and each process
 * call then goes from neutral values through the library and the smoothing to the weights. With
 * binaural analysis on, the library gets a scaled copy slot by slot; otherwise it gets the
 * caller's block as it is. The enables decide which weights replace the neutral ones, and the
 * mapping advances only in blocks that are analysed.
 */
#include "mi/steering/steering.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/arena.h"
#include "dsp/complex_math.h"
#include "mi/vector_math.h"

using namespace tav;
using namespace tav::mi;

namespace {

using State = tav_gmx_pvt_mi_tav_state;

// These values stand when nothing is analysed. With binaural analysis alone, only the virtualizer
// amount is replaced.
constexpr tav_gmx_pvt_mi_steering kNeutral = {.virtualizer_amount = 0.408849f, .leveler_noise_weight = 1.0f};

// The pregain works on a copy, a slot at a time.
using SlotCopy = std::array<std::array<vmr_complex, kRowBins>, kAnalysedChannels>;

// Serves both the sizing and the opening of the library, so the binaural flag given to the memory
// query has to be the one given to init.
vmr_milib_init_config library_config(int32_t sample_rate, int32_t binaural) {
    vmr_milib_init_config config{};
    TAV_GMX_PVT_vmr_milib_get_default_init(kSteeringMode, sample_rate, binaural, &config);
    return config;
}

struct LibrarySizes {
    uint32_t persistent = 0;
    uint32_t scratch = 0;
};

// The same at every rate.
LibrarySizes library_sizes(int32_t binaural) {
    const vmr_milib_init_config config = library_config(kRatesHz[0], binaural);
    LibrarySizes sizes;
    TAV_GMX_PVT_vmr_milib_query_memory(&config, &sizes.persistent, &sizes.scratch);
    return sizes;
}

struct Layout {
    State* state;
    void* library;
};

// The memory query and init both go through this layout, which keeps the size asked for and the
// places used in step.
Layout lay_out(Arena& arena, int32_t binaural) {
    return {arena.make<State>(1, kRowAlignment), arena.take_bytes(library_sizes(binaural).persistent)};
}

int32_t analyse_with_pregain(State& state, const clvec_buffer& block, tav_gmx_pvt_mi_confidences& confidences,
                             void* scratch) {
    Arena arena(scratch);
    SlotCopy& copy = *arena.take<SlotCopy>();
    const std::array<vmr_complex*, kAnalysedChannels> rows = {copy[0].data(), copy[1].data(), copy[2].data()};
    // The library finds a row by channel and then by slot. With a single slot, the address of a
    // channel's row pointer serves as its whole slot table.
    const std::array<vmr_complex* const*, kAnalysedChannels> data = {&rows[0], &rows[1], &rows[2]};
    const uint32_t channels = std::min(block.channels, kAnalysedChannels);
    const uint32_t bins = std::min(block.bins, kBins);
    const clvec_buffer view = {channels, 1, bins, data.data(), kAnalysedChannels, 1, kRowBins};
    const float gain = state.pregain * power_of_two(state.pregain_shift);

    int32_t status = kOk;
    // The copy is reused for each slot, and the status returned is that of the last one. A block
    // without slots gives kOk and leaves the confidences as they came.
    for (uint32_t slot = 0; slot < block.slots; ++slot) {
        for (uint32_t channel = 0; channel < channels; ++channel) {
            std::copy_n(block.data[channel][slot], bins, rows[channel]);
            // The gain goes on the copy, so the caller's block stays unchanged. A complex bin is
            // two floats, hence twice the bins.
            scale({as_floats(rows[channel]), 2 * bins}, gain);
        }
        status = TAV_GMX_PVT_vmr_milib_process(state.library, nullptr, &view, &confidences, arena.rest());
    }
    return status;
}

int32_t analyse(State& state, const clvec_buffer* block, tav_gmx_pvt_mi_confidences& confidences, void* scratch) {
    // The pregain path reads the block and places its copy in the scratch memory, so it needs
    // both; a null one goes on to the library instead.
    if (state.binaural_enable && block != nullptr && scratch != nullptr) {
        return analyse_with_pregain(state, *block, confidences, scratch);
    }
    return TAV_GMX_PVT_vmr_milib_process(state.library, nullptr, block, &confidences, scratch);
}

tav_gmx_pvt_mi_steering legacy_steering(tav_gmx_pvt_mi_smoothed_confidence* mapping) {
    // Four of these calls advance a filter or a switch, so this may run only once per block. Each
    // moves a state of its own, and their order does not matter.
    return {.leveler_weight = TAV_GMX_PVT_get_zv_event_weight(mapping),
            .ieq_weight = TAV_GMX_PVT_get_deq_event_weight(mapping),
            .speech_confidence = TAV_GMX_PVT_get_ge_speech_confidence(mapping),
            .music_confidence = TAV_GMX_PVT_get_ge_music_confidence(mapping),
            .surround_compressor_weight = TAV_GMX_PVT_get_adaptive_profile_weight(mapping),
            .virtualizer_amount = TAV_GMX_PVT_get_adaptive_virtualizer_amount_event_weight(mapping),
            .leveler_noise_weight = TAV_GMX_PVT_get_zv_noise_weight(mapping)};
}

}  // namespace

void tav::mi::clear(State& state) {
    TAV_GMX_PVT_vmr_milib_reset(state.library, true, true);
    // The enables, the pregain and the timing survive, but the dialogue amount goes back to its
    // default until it is set again.
    TAV_GMX_PVT_mi_tav_mapping_reset(&state.mapping, true, true);
}

uint32_t TAV_GMX_PVT_mi_tav_query_memory(int32_t binaural) { return bytes_for(lay_out, binaural); }

uint32_t TAV_GMX_PVT_mi_tav_query_scratch(int32_t binaural) {
    // The two sizes add up because the slot copy must stay intact while the library works in the
    // rest of the scratch memory.
    return bytes_for<SlotCopy>() + library_sizes(binaural).scratch;
}

State* TAV_GMX_PVT_mi_tav_init(const tav_gmx_pvt_mi_tav_init_info* info, void* memory) {
    Arena arena(memory);
    const auto [state, library] = lay_out(arena, info->binaural);
    state->pregain = info->pregain;
    state->pregain_shift = info->pregain_shift;
    const vmr_milib_init_config config = library_config(info->sample_rate, info->binaural);
    TAV_GMX_PVT_vmr_milib_open(&config, library, &state->library);
    TAV_GMX_PVT_mi_tav_mapping_init(info->sample_rate, &state->mapping);
    return state;
}

void TAV_GMX_PVT_mi_tav_set_enable(State* state, int32_t legacy, int32_t binaural) {
    if (legacy == state->legacy_enable && binaural == state->binaural_enable) return;
    state->legacy_enable = legacy;
    state->binaural_enable = binaural;
    TAV_GMX_PVT_vmr_milib_set_legacy_enable(state->library, legacy);
    TAV_GMX_PVT_vmr_milib_set_binaural_enable(state->library, binaural);
}

void TAV_GMX_PVT_mi_tav_set_pregain(State* state, tav_gmx_pvt_log_gain gain) {
    // The pregain from init stays in force until a gain arrives that differs from the stored
    // request.
    if (gain == state->requested_pregain) return;
    state->requested_pregain = gain;
    // Negating a log gain inverts it, so an attenuation becomes the matching amplification. A gain
    // of 0 or more gives a factor of 1 here.
    state->pregain = gain < 0.0f ? linear_from_log_gain(-gain) : 1.0f;
    state->pregain_shift = 1;
}

void TAV_GMX_PVT_mi_tav_set_de_amount(State* state, int32_t amount) { state->mapping.legacy.dialogue_amount = amount; }

int32_t TAV_GMX_PVT_mi_tav_process(State* state, const clvec_buffer* block, tav_gmx_pvt_mi_steering* steering,
                                   void* scratch) {
    *steering = kNeutral;
    if (state->library == nullptr || !(state->legacy_enable || state->binaural_enable)) return kOk;

    tav_gmx_pvt_mi_confidences confidences{};
    const int32_t status = analyse(*state, block, confidences, scratch);
    smooth(state->mapping, confidences);
    if (state->legacy_enable) *steering = legacy_steering(&state->mapping);
    if (state->binaural_enable) {
        const float amount = TAV_GMX_PVT_mi_tav_get_binaural_virtualizer_amount(&state->mapping);
        // The root softens the binaural say when both analyses run: a legacy amount of 0.6 and a
        // binaural one of 0.25 give 0.6 * 0.5 = 0.3, where binaural alone would give 0.25.
        steering->virtualizer_amount = state->legacy_enable ? steering->virtualizer_amount * std::sqrt(amount) : amount;
    }
    return status;
}

void TAV_GMX_PVT_mi_tav_close(State* state) {
    if (state == nullptr) return;
    TAV_GMX_PVT_vmr_milib_close(state->library);
    // From here on a process call returns neutral values and kOk.
    state->library = nullptr;
}
