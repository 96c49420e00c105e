/*
 * Sets up and resets the state of the direct path and drives its update and mixing, either slot by
 * slot or for a whole block. Memory is laid out once for the largest number of objects, and a
 * reset reuses it for the current number. In the whole-block call, a changed object count causes a
 * reset, then the metadata update refreshes lists and filters, and only then are the slots mixed.
 * The per-slot functions rely on that order, since they read the lists the update has built.
 */
#include "spatial/renderer/direct.h"

#include <algorithm>

#include "base/arena.h"

using namespace tav;
using namespace tav::renderer;

namespace {

constexpr uint32_t kInitialRate = 48000;
// 1/32, which is 20 * log10(1/32) = -30.1 dB.
constexpr float kPremixOutputGain = 0x1p-5f;

tav_gmx_pvt_pca_hrtf_state* lay_out_nodes(Arena& arena, uint32_t objects) {
    auto* state = arena.make<tav_gmx_pvt_pca_hrtf_state>();
    Node* nodes = arena.make<Node>(objects, kRowAlignment);
    if (state) state->nodes = nodes;
    return state;
}

DirectState* lay_out(Arena& arena, uint32_t max_objects) {
    auto* state = arena.make<DirectState>();
    // Reserved for the largest object count, so that a reset can lay out the nodes again for a
    // smaller one without asking for memory.
    void* pca_memory = arena.take_bytes(TAV_GMX_PVT_pca_hrtf_query_memory(max_objects));
    auto* prev_objects = arena.take<tav_gmx_pvt_corvane_object>(max_objects);
    if (state) {
        state->pca_memory = pca_memory;
        state->prev_objects = prev_objects;
    }
    return state;
}

}  // namespace

const char* TAV_GMX_PVT_corvane_direct_get_version() { return "1.2.1"; }

uint32_t TAV_GMX_PVT_pca_hrtf_query_memory(uint32_t objects) { return bytes_for(lay_out_nodes, objects); }

// The objects take turns with one phase table.
uint32_t TAV_GMX_PVT_pca_hrtf_query_scratch(uint32_t /*objects*/) { return bytes_for<Spectrum>(); }

tav_gmx_pvt_pca_hrtf_state* TAV_GMX_PVT_pca_hrtf_init(uint32_t objects, void* memory) {
    Arena arena(memory);
    return lay_out_nodes(arena, objects);
}

uint32_t TAV_GMX_PVT_corvane_direct_query_memory(uint32_t max_objects) { return bytes_for(lay_out, max_objects); }

uint32_t TAV_GMX_PVT_corvane_direct_query_scratch(uint32_t objects) {
    return TAV_GMX_PVT_pca_hrtf_query_scratch(objects);
}

DirectState* TAV_GMX_PVT_corvane_direct_init(uint32_t max_objects, uint32_t no_distance_gain, void* memory) {
    Arena arena(memory);
    DirectState* state = lay_out(arena, max_objects);
    state->max_objects = max_objects;
    state->no_distance_gain = no_distance_gain != 0;
    // Has to follow the line that sets max_objects, which tells the reset how many old records to
    // clear.
    TAV_GMX_PVT_corvane_direct_process_reset(state, 0);
    return state;
}

uint32_t TAV_GMX_PVT_corvane_direct_get_num_objects(const DirectState* state) { return state->num_objects; }

void TAV_GMX_PVT_corvane_direct_process_reset(DirectState* state, uint32_t num_objects) {
    // Builds the nodes anew in the same memory, so pointers to the old ones are void. The count
    // must not exceed max_objects.
    state->pca = TAV_GMX_PVT_pca_hrtf_init(num_objects, state->pca_memory);
    std::fill_n(state->prev_objects, state->max_objects, tav_gmx_pvt_corvane_object{});
    state->num_objects = num_objects;
    state->num_room_objects = 0;
    state->room_hold_count = 0;
    state->lfe_filter = TAV_GMX_PVT_corvane_lfe_filter_select(kInitialRate);
    // Gives the state tables to start with: the metadata update replaces them only when it finds
    // some for the tuning's rate.
    state->rate_tables = find_rate_tables(kInitialRate);
}

uint32_t TAV_GMX_PVT_corvane_is_room_on_block(DirectState* state, const PcaTuning* pca, uint32_t room_on) {
    if (state->num_objects == 0) return room_on;
    if (state->num_room_objects != 0) {
        state->room_hold_count = 0;
        return room_on;
    }
    // With a hold of 3 slots, three calls count up to 3 and keep the room on, and the fourth gets
    // past here. The count then stays at 3 until an object outside the near group shows up and
    // clears it.
    if (state->room_hold_count < pca->room_hold_slots) {
        ++state->room_hold_count;
        return room_on;
    }
    // Only near, panned or LFE objects are left here. The room can go off only if the near ones do
    // not feed it either.
    return mode_is_on(state->near_is_anechoic, pca->near_is_anechoic) ? 0 : room_on;
}

void TAV_GMX_PVT_corvane_direct_process_block(const DirectState* state, const PcaTuning* /*pca*/,
                                              vmr_complex* const* const* channels, uint32_t slot, float* premix,
                                              float* acc_left, float* acc_right, uint32_t direct_on, uint32_t room_on,
                                              uint32_t premix_bands) {
    if (room_on) mix_premix(*state, {channels, slot}, premix_bands, kLines, premix);
    mix_ears(*state, {channels, slot}, direct_on != 0, acc_left, acc_right);
}

void TAV_GMX_PVT_corvane_direct_process_vx7_premix_tuvo_output(DirectState* state, const PcaTuning* pca,
                                                               const SpeakerTuning* speakers, const clvec_buffer* input,
                                                               const clvec_buffer* premix_out,
                                                               const clvec_buffer* binaural_out, uint32_t num_objects,
                                                               const tav_gmx_pvt_corvane_object* records,
                                                               float lfe_object_gain, void* scratch) {
    // Too many objects for the input's channels means none at all, so no channel past the end is
    // read.
    if (num_objects > input->channels) num_objects = 0;
    if (num_objects != state->num_objects) TAV_GMX_PVT_corvane_direct_process_reset(state, num_objects);
    TAV_GMX_PVT_corvane_direct_update_metadata(state, pca, speakers, lfe_object_gain, records, num_objects, nullptr,
                                               scratch);

    const uint32_t lines = premix_out->max_channels >= kLines ? kLines : 1;
    for (uint32_t slot = 0; slot < input->slots; ++slot) {
        const SlotRows rows = {input->data, slot};
        LineSpectra premix{};
        // Mixed ahead of the ears, whose output may overwrite the input rows that are read here.
        // With the room off the premix stays zero, and silence is written out.
        if (TAV_GMX_PVT_corvane_is_room_on_block(state, pca, 1)) mix_premix(*state, rows, kBins, lines, premix.data());
        render_ears(*state, rows, true, *binaural_out, kBins);
        for (float& value : premix) value *= kPremixOutputGain;
        for (uint32_t line = 0; line < lines; ++line) {
            TAV_GMX_PVT_interleave_and_offset_store(premix.data(), premix_out->data[line][slot], kLines, line, kBins);
        }
    }
}
