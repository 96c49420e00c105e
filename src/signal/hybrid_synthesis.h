// Merges the 16 hybrid bins at the start of every row of a block back into filterbank bands 0, 1 and 2, and closes the
// gap, in place. The end chain runs it just before the filterbank synthesis. It keeps no history and adds no delay.
#pragma once

#include <cstdint>

#include "dsp/filterbank/hybrid.h"
#include "signal/clvec_buffer.h"

struct tav_gmx_pvt_hybrid_config {
    uint32_t channels;
    uint32_t mode;  // only tav::kHybridMode844 is supported
    uint32_t bands;
};

struct tav_gmx_pvt_hybrid_setup {
    uint32_t hybrid_bins;  // into which the lowest bands are split
    uint32_t total_bins;
    uint32_t split_bands;
    uint32_t delay_slots;  // of the linear-phase split
};

struct tav_gmx_pvt_hybrid_synthesis {
    tav_gmx_pvt_hybrid_config config;
    tav_gmx_pvt_hybrid_setup setup;
    vmr_hybrid_synthesis** objects;  // one per channel
};

extern "C" {

// Writes nothing for an unsupported mode.
void TAV_GMX_PVT_hybrid_filter_get_setup(tav_gmx_pvt_hybrid_setup* setup, uint32_t mode, uint32_t bands);

uint32_t TAV_GMX_PVT_hybrid_filter_synthesis_query_memory(const tav_gmx_pvt_hybrid_config* config);
tav_gmx_pvt_hybrid_synthesis* TAV_GMX_PVT_hybrid_filter_synthesis_init(const tav_gmx_pvt_hybrid_config* config,
                                                                       void* memory);

// Merges the channels that both the block and the configuration have. Returns the new bin count: the band count.
uint32_t TAV_GMX_PVT_hybrid_filter_synthesis_process(const tav_gmx_pvt_hybrid_synthesis* state, clvec_buffer* block,
                                                     uint32_t slots);

void TAV_GMX_PVT_hybrid_filter_synthesis_close(tav_gmx_pvt_hybrid_synthesis* state);
}
