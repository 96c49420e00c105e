// Where the spectrum stage leaves a finished frame for the features, with a ring of samples for PCM input.
#pragma once

#include <cstdint>

#include "mi/frame.h"

struct tav_gmx_pvt_mi_sample_ring {
    uint32_t capacity;
    uint32_t fill;
    float* samples;
};

struct tav_gmx_pvt_mi_buffer {
    bool is_frame_ready;  // raised by the spectrum stage, lowered by the feature manager
    tav_gmx_pvt_mi_sample_ring ring;
    tav_gmx_pvt_mi_frame frame;
};

extern "C" {
// A frame holds at most the 77 hybrid bins. `binaural` adds the channel data.
uint32_t TAV_GMX_PVT_mi_buffer_query_memory(uint32_t ring_samples, uint32_t bins, int32_t binaural);
tav_gmx_pvt_mi_buffer* TAV_GMX_PVT_mi_buffer_init(void* memory, uint32_t ring_samples, uint32_t bins, int32_t binaural);
void TAV_GMX_PVT_mi_buffer_reset(tav_gmx_pvt_mi_buffer* buffer, int32_t legacy, int32_t binaural);

uint32_t TAV_GMX_PVT_mi_buffer_samples_available(const tav_gmx_pvt_mi_sample_ring* ring);
// Appends, and goes on at the start when the ring is full.
void TAV_GMX_PVT_mi_buffer_write_samples(tav_gmx_pvt_mi_sample_ring* ring, const float* samples, uint32_t count);
// Drops the oldest `count` samples, if there are as many.
void TAV_GMX_PVT_mi_buffer_update_samples(tav_gmx_pvt_mi_sample_ring* ring, uint32_t count);
}
