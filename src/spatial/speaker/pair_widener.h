// Runs a pair of channels through a set of widening filters. What the two have in common goes around the filters, the
// more so the narrower a band's content is, so that a voice in the middle keeps its place and its colour.
#pragma once

#include <cstdint>

#include "spatial/speaker/pair_filters.h"

// Smoothed, per band.
struct tav_gmx_pvt_sv_state {
    float* mid_energies;
    float* side_energies;
};

extern "C" {
uint32_t TAV_GMX_PVT_sv_query_memory(uint32_t bands);
uint32_t TAV_GMX_PVT_sv_query_scratch(uint32_t bins, uint32_t bands);
tav_gmx_pvt_sv_state* TAV_GMX_PVT_sv_init(uint32_t bands, void* memory);
void TAV_GMX_PVT_sv_clear_center_state(tav_gmx_pvt_sv_state* state, uint32_t bands);

// In place, on a row per slot with room for 80 bins. Only the bins from `start_bin` to the set's cutoff change.
void TAV_GMX_PVT_sv_process(tav_gmx_pvt_sv_state* state, vmr_complex* const* first, vmr_complex* const* second,
                            const tav_gmx_pvt_sv_coefs* set, const uint32_t* band_ends, uint32_t start_bin,
                            uint32_t slots, void* scratch);
}
