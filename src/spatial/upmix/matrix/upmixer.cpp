/*
 * Runs the matrix upmix of one block and sets up what it needs. The two inputs are measured first,
 * the statistics then yield steering and diffuse gains, and the outputs are written over the
 * block, after which a last pass corrects their energy. History and statistics carry over from
 * block to block in the state, while gains live in scratch for one call. The plan chooses the
 * coefficient tables and must be filled before processing.
 */
#include "spatial/upmix/matrix/upmixer.h"

#include <algorithm>

#include "base/arena.h"

using namespace tav;

namespace {

struct Scratch {
    void* steering;
    void* diffuse;
    void* shared;  // by the statistics and, after them, the gain application
};

// Run by the size query to count bytes and by the process call to hand them out, so the two cannot
// disagree; new scratch belongs here. The gains need areas of their own because they are still
// read while the gain application uses the shared one.
Scratch lay_out_scratch(Arena& arena) {
    return {arena.take_bytes(TAV_GMX_PVT_ltrt3d_steering_gains_query_scratch()),
            arena.take_bytes(TAV_GMX_PVT_ltrt3d_diffuse_gains_query_scratch()),
            arena.take_bytes(
                std::max(TAV_GMX_PVT_ltrt3d_stats_query_scratch(), TAV_GMX_PVT_ltrt3d_apply_gains_query_scratch()))};
}

}  // namespace

const int32_t* TAV_GMX_PVT_ltrt3d_get_version() {
    static constexpr int32_t kVersion[] = {1, 0, 0, 0};
    return kVersion;
}

uint32_t TAV_GMX_PVT_ltrt3d_cqmf_query_memory() { return bytes_for<tav_gmx_pvt_ltrt3d_state>(); }

uint32_t TAV_GMX_PVT_ltrt3d_cqmf_query_scratch() { return bytes_for(lay_out_scratch); }

tav_gmx_pvt_ltrt3d_state* TAV_GMX_PVT_ltrt3d_cqmf_init(uint32_t base_rate, void* memory) {
    auto* state = make_in<tav_gmx_pvt_ltrt3d_state>(memory);
    state->smoothing =
        &for_base_rate(base_rate, TAV_GMX_PVT_A_LTRT3D_STATS_ALPHA_SR32KHZ_BR256,
                       TAV_GMX_PVT_A_LTRT3D_STATS_ALPHA_SR44KHZ1_BR256, TAV_GMX_PVT_A_LTRT3D_STATS_ALPHA_SR48KHZ_BR256);
    state->tap_attenuations =
        &for_base_rate(base_rate, TAV_GMX_PVT_A_LTRT3D_DELAYATTEN_SR32KHZ, TAV_GMX_PVT_A_LTRT3D_DELAYATTEN_SR44KHZ1,
                       TAV_GMX_PVT_A_LTRT3D_DELAYATTEN_SR48KHZ);
    return state;
}

// Leaves the two table pointers alone, so the base rate chosen at init still holds.
void TAV_GMX_PVT_ltrt3d_cqmf_reset(tav_gmx_pvt_ltrt3d_state* state) {
    TAV_GMX_PVT_ltrt3d_stats_reset(&state->stats);
    state->history = {};
    state->ring_index = 0;
}

// The two input indices are copied, but of the channel map only the pointer is handed over.
void TAV_GMX_PVT_ltrt3d_cqmf_set_upmix_plan(int32_t has_12_outputs, const uint32_t* inputs, const uint32_t* channel_map,
                                            tav_gmx_pvt_ltrt3d_upmix* upmix) {
    *upmix = {has_12_outputs ? &TAV_GMX_PVT_A_LTRT3D_UPMIX_COEFS_714 : &TAV_GMX_PVT_A_LTRT3D_UPMIX_COEFS_512,
              {inputs[0], inputs[1]},
              channel_map,
              channel_count(has_12_outputs ? k7_1_4 : k5_1_2)};
}

void TAV_GMX_PVT_ltrt3d_cqmf_process(tav_gmx_pvt_ltrt3d_state* state, clvec_buffer* block,
                                     const tav_gmx_pvt_ltrt3d_upmix* upmix, const uint32_t* band_ends, uint32_t outputs,
                                     void* scratch) {
    Arena arena(scratch);
    const Scratch work = lay_out_scratch(arena);
    tav_gmx_pvt_ltrt3d_gains* steering = nullptr;
    tav_gmx_pvt_ltrt3d_gains* diffuse = nullptr;
    TAV_GMX_PVT_ltrt3d_steering_gains_init_scratch(&steering, work.steering);
    TAV_GMX_PVT_ltrt3d_diffuse_gains_init_scratch(&diffuse, work.diffuse);

    tav_gmx_pvt_ltrt3d_stats* stats = &state->stats;
    const float* smoothing = state->smoothing->data();
    // Must come before the gains are applied, as that overwrites the input rows in the block.
    TAV_GMX_PVT_ltrt3d_stats_run(stats, block->data[upmix->inputs[0]], block->data[upmix->inputs[1]], band_ends,
                                 smoothing, block->slots, work.shared);
    // `outputs` is also the row length with which the conversion table is walked, so it has to
    // suit the table in the plan.
    TAV_GMX_PVT_ltrt3d_calc_steering_gains(outputs, upmix->coefs->conversion, stats, steering);
    TAV_GMX_PVT_ltrt3d_calc_diffuse_gains(outputs, upmix->coefs->passive_gains, stats, diffuse);
    TAV_GMX_PVT_ltrt3d_apply_gains(block, upmix->inputs.data(), outputs, state, upmix->coefs, band_ends, steering,
                                   diffuse, work.shared);
    // From here on the block holds the outputs, and both calls work on those. The correction takes
    // the statistics as const, so they are updated before it.
    TAV_GMX_PVT_ltrt3d_stats_post_run4(stats, block, band_ends, smoothing);
    TAV_GMX_PVT_ltrt3d_apply_deq_gain(stats, block, band_ends);
}
