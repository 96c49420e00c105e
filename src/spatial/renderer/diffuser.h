// Smears the input of the headphone renderer's room in time without colouring it: a cascade of allpass filters
// (c + z^-d) / (1 + c z^-d) along the slots of each bin. Works on grouped spectra of one line or of four.
#pragma once

#include <cstdint>

#include "spatial/renderer/tuning.h"

// A filter of delay d owns d consecutive units, each one slot of history.
struct tav_gmx_pvt_cx_allpass {
    uint32_t* index;  // per filter: its oldest unit
    float** units;
};

extern "C" {
uint32_t TAV_GMX_PVT_cx_allpass_query_memory(uint32_t units, uint32_t bins, uint32_t lines);
tav_gmx_pvt_cx_allpass* TAV_GMX_PVT_cx_allpass_init(uint32_t units, uint32_t bins, uint32_t lines, void* memory);

void TAV_GMX_PVT_cx_allpass_process(tav_gmx_pvt_cx_allpass* diffuser, const corvane_hpvirt_tuning_room_coef* room,
                                    uint32_t bins, float* data);
// A room without allpass filters gives silence here, not a copy.
void TAV_GMX_PVT_cx_allpass_process_4(tav_gmx_pvt_cx_allpass* diffuser, const corvane_hpvirt_tuning_room_coef* room,
                                      uint32_t bins, const float* input, float* output);
}
