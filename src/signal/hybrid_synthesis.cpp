#include "signal/hybrid_synthesis.h"

#include <algorithm>
#include <array>

#include "base/arena.h"

using namespace tav;

namespace {

tav_gmx_pvt_hybrid_synthesis* lay_out(Arena& arena, const tav_gmx_pvt_hybrid_config& config) {
    uint32_t data_bytes;
    uint32_t scratch_bytes;
    uint32_t object_bytes;
    VMR_hybrid_synthesisCL_query_mem(config.mode, &data_bytes, &scratch_bytes, &object_bytes);

    auto* state = arena.take<tav_gmx_pvt_hybrid_synthesis>();
    auto** objects = arena.take<vmr_hybrid_synthesis*>(config.channels);
    void* scratch = arena.take_bytes(scratch_bytes);
    for (uint32_t channel = 0; channel < config.channels; ++channel) {
        void* data = arena.take_bytes(data_bytes);
        void* object = arena.take_bytes(object_bytes);
        if (state) objects[channel] = VMR_hybrid_synthesisCL_open(config.mode | kHybridReorder, data, scratch, object);
    }
    if (state) *state = {.config = config, .setup = {}, .objects = objects};
    return state;
}

}  // namespace

void TAV_GMX_PVT_hybrid_filter_get_setup(tav_gmx_pvt_hybrid_setup* setup, uint32_t mode, uint32_t bands) {
    if (mode != kHybridMode844) return;
    *setup = {.hybrid_bins = kHybridSubBands,
              .total_bins = bands - kHybridSplitBands + kHybridSubBands,
              .split_bands = kHybridSplitBands,
              .delay_slots = kHybridDelaySlots};
}

uint32_t TAV_GMX_PVT_hybrid_filter_synthesis_query_memory(const tav_gmx_pvt_hybrid_config* config) {
    return bytes_for(lay_out, *config);
}

tav_gmx_pvt_hybrid_synthesis* TAV_GMX_PVT_hybrid_filter_synthesis_init(const tav_gmx_pvt_hybrid_config* config,
                                                                       void* memory) {
    Arena arena(memory);
    tav_gmx_pvt_hybrid_synthesis* state = lay_out(arena, *config);
    TAV_GMX_PVT_hybrid_filter_get_setup(&state->setup, config->mode, config->bands);
    return state;
}

uint32_t TAV_GMX_PVT_hybrid_filter_synthesis_process(const tav_gmx_pvt_hybrid_synthesis* state, clvec_buffer* block,
                                                     uint32_t slots) {
    const tav_gmx_pvt_hybrid_setup& setup = state->setup;
    const uint32_t channels = std::min(block->channels, state->config.channels);
    for (uint32_t channel = 0; channel < channels; ++channel) {
        for (uint32_t slot = 0; slot < slots; ++slot) {
            vmr_complex* row = block->data[channel][slot];
            std::array<vmr_complex, kHybridSplitBands> merged;
            VMR_CLhybrid_synthesisCL(state->objects[channel], merged.data(), row);
            std::ranges::copy(merged, row);
            std::copy(row + setup.hybrid_bins, row + setup.total_bins, row + setup.split_bands);
        }
    }
    block->bins = state->config.bands;
    return block->bins;
}

void TAV_GMX_PVT_hybrid_filter_synthesis_close(tav_gmx_pvt_hybrid_synthesis* state) {
    for (uint32_t channel = 0; channel < state->config.channels; ++channel) {
        VMR_hybrid_synthesisCL_close(state->objects[channel]);
    }
}
