/*
 * Turns a block of object channels into two ear signals in place, slot by slot. Init lays out the
 * state, but the room is built only when the first block is processed, because its size depends on
 * the tuning. The setters just store values, and start_afresh acts on them when requires_init or a
 * new object count calls for it. Each block then updates the direct state once, renders its slots
 * in time order and checks the result for runaway energy.
 */
#include "spatial/renderer/renderer.h"

#include <algorithm>

#include "base/arena.h"
#include "base/numbers.h"
#include "signal/layout.h"

using namespace tav;
using namespace tav::renderer;

namespace {

using State = tav_gmx_pvt_corvane_state;

// The room follows, in whatever size its tuning asks for.
State* lay_out(Arena& arena, uint32_t max_objects) {
    State* state = arena.make<State>();
    // bytes_for measures with this same function, so both the state and this memory are requested
    // before the null check; a request placed after it would be missing from the measured size.
    void* direct_memory = arena.take_bytes(TAV_GMX_PVT_corvane_direct_query_memory(max_objects));
    if (!state) return nullptr;
    state->direct = TAV_GMX_PVT_corvane_direct_init(max_objects, 0, direct_memory);
    state->fdn_memory = arena.rest();
    state->requires_init = true;
    return state;
}

void start_afresh(State& state, const tav_gmx_pvt_corvane_tuning& tuning, uint32_t num_objects) {
    DirectState& direct = *state.direct;
    TAV_GMX_PVT_corvane_direct_process_reset(&direct, num_objects);
    // The coefficients need the tuning's group_base as well as the caller's distances, so the
    // setter only stores the distances and they are turned into coefficients here.
    if (direct.group_coefs_valid) {
        const auto& [overall, delay_scale, factors] = direct.source_distance;
        compute_group_scale_coeffs(&tuning.pca->group_base, overall, delay_scale, factors[0], factors[1], factors[2],
                                   direct.group_coefs.data());
    }
    const tav_gmx_pvt_vx7_fdn_config config = reverb_config(*tuning.room);
    // Lays the room out anew over the same memory, so its size follows the current tuning and the
    // old echoes are dropped.
    state.fdn = TAV_GMX_PVT_vx7_fdn_init(&config, state.fdn_memory);
    state.requires_init = false;
    state.direct_on = true;
    state.room_on = tuning.room->num_bands != 0;
}

// A room that is gated off stands still, and later goes on from where it was.
void render_slot(State& state, const tav_gmx_pvt_corvane_tuning& tuning, const clvec_buffer& block, uint32_t slot) {
    const RoomTuning& room = *tuning.room;
    const SlotRows rows = {block.data, slot};
    const bool room_on = TAV_GMX_PVT_corvane_is_room_on_block(state.direct, tuning.pca, state.room_on) != 0;
    // The premix has to be taken first, while channels 0 and 1 still hold object sound.
    // render_ears then puts the ear signals there, and the room is added on top of them.
    if (room_on) mix_premix(*state.direct, rows, room.num_bands, premix_lines(room), empty_premix(*state.fdn));
    render_ears(*state.direct, rows, state.direct_on, block, kRowBins);
    if (room_on) TAV_GMX_PVT_vx7_fdn_process_block(state.fdn, &room, block.data[kLeft][slot], block.data[kRight][slot]);
}

// A tuning from a blob may hold huge gains or an unstable room. No input brings a sane one near this energy, and below
// it the later stages cannot overflow.
bool has_run_away(const clvec_buffer& block) {
    constexpr float kMostEnergy = 0x1p64f;
    F4 energy = 0.0f;
    for (const uint32_t ear : {kLeft, kRight}) {
        for (uint32_t slot = 0; slot < block.slots; ++slot) {
            const float* row = as_floats(block.data[ear][slot]);
            for (uint32_t i = 0; i < 2 * kRowBins; i += kLanes) energy += F4::load(row + i) * F4::load(row + i);
        }
    }
    // Written as a negated comparison so that a NaN, for which <= is false, also counts as run
    // away. A lone value of 2^32 squares to exactly 2^64 and passes; 2^33 gives 2^66 and does not.
    return !(sum_lanes(energy) <= kMostEnergy);
}

}  // namespace

const char* TAV_GMX_PVT_corvane_get_version() { return "1.1.1"; }

uint32_t TAV_GMX_PVT_corvane_query_memory(uint32_t max_objects, const tav_gmx_pvt_vx7_fdn_config* largest_room) {
    return bytes_for(lay_out, max_objects) + TAV_GMX_PVT_vx7_fdn_query_memory(largest_room);
}

uint32_t TAV_GMX_PVT_corvane_query_scratch(uint32_t max_objects) {
    return TAV_GMX_PVT_corvane_direct_query_scratch(max_objects);
}

State* TAV_GMX_PVT_corvane_init(uint32_t max_objects, void* memory) {
    Arena arena(memory);
    return lay_out(arena, max_objects);
}

void TAV_GMX_PVT_corvane_crossfeed_bypass_set(State* state, int32_t value) { state->direct->crossfeed_mode = value; }

void TAV_GMX_PVT_corvane_bypass_head_tracking_set(State* state, int32_t value) { state->direct->head_tracking = value; }

void TAV_GMX_PVT_corvane_near_is_anechoic_set(State* state, int32_t value) { state->direct->near_is_anechoic = value; }

void TAV_GMX_PVT_corvane_source_dist_set(State* state, const int32_t* distances) {
    if (distances) {
        const auto value = [&](size_t i) { return from_q15(distances[i]); };
        state->direct->source_distance = {value(0), value(1), {value(2), value(3), value(4)}};
    }
    state->direct->group_coefs_valid = distances != nullptr;
    state->requires_init = true;
}

void corvane_requires_init_set(State* state, uint32_t value) { state->requires_init = value != 0; }

void corvane_render_mode_set(State* /*state*/, int32_t /*value*/) {}

uint32_t TAV_GMX_PVT_corvane_process(State* state, const tav_gmx_pvt_corvane_tuning* tuning, clvec_buffer* block,
                                     uint32_t num_objects, const tav_gmx_pvt_corvane_object* records,
                                     const int32_t* head_rotation, void* scratch) {
    // All or nothing: 6 channels for 8 objects count as 0 objects, not 6. If the direct state was
    // set up for 8, the changed count also restarts the renderer below.
    if (block->channels < num_objects) num_objects = 0;
    if (state->requires_init || state->direct->num_objects != num_objects) start_afresh(*state, *tuning, num_objects);
    TAV_GMX_PVT_corvane_direct_update_metadata(state->direct, tuning->pca, tuning->speaker, 1.0f, records, num_objects,
                                               head_rotation, scratch);
    for (uint32_t slot = 0; slot < block->slots; ++slot) render_slot(*state, *tuning, *block, slot);
    if (has_run_away(*block)) {
        for (const uint32_t ear : {kLeft, kRight}) {
            for (uint32_t slot = 0; slot < block->slots; ++slot) {
                std::fill_n(block->data[ear][slot], kRowBins, vmr_complex{});
            }
        }
        // The room's rings may still hold the runaway sound, so silencing the block is not enough;
        // the next block has to rebuild them.
        state->requires_init = true;
    }
    return block->channels = channel_count(kStereo);
}
