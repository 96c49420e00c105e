// The modulation spectrum of a series of frame energies: its DFT magnitudes from bin 1 up, relative to bin 0. Speech
// shows in it by its four or so syllables per second.
#pragma once

#include <cstdint>

struct tav_gmx_pvt_sben_modulation_state {
    uint32_t length;  // at most 64
    uint32_t outputs;
};

extern "C" {
uint32_t TAV_GMX_PVT_sben_modulation_query_memory();
uint32_t TAV_GMX_PVT_sben_modulation_query_scratch();
tav_gmx_pvt_sben_modulation_state* TAV_GMX_PVT_sben_modulation_init(void* memory, uint32_t length, uint32_t outputs);
void TAV_GMX_PVT_sben_modulation_close(tav_gmx_pvt_sben_modulation_state* state);
void TAV_GMX_PVT_sben_modulation_process(const tav_gmx_pvt_sben_modulation_state* state, const float* series,
                                         float* out, void* scratch);
}
