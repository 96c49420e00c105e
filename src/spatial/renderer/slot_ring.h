// A ring of equal slots of floats: the delay element of the headphone renderer's room.
#pragma once

#include <cstdint>

struct tav_gmx_pvt_delay {
    uint32_t length;  // slots
    uint32_t write_index;
    float* buffer;
    uint32_t slot_bytes;
};

extern "C" {
uint32_t TAV_GMX_PVT_delay_query_memory(uint32_t slot_bytes, uint32_t length);
tav_gmx_pvt_delay* TAV_GMX_PVT_delay_init(uint32_t slot_bytes, uint32_t length, void* memory);

float* TAV_GMX_PVT_delay_get_write_ptr(const tav_gmx_pvt_delay* ring);
// The write slot too, but the ring then moves on.
float* TAV_GMX_PVT_delay_write(tav_gmx_pvt_delay* ring);
// The slot that was written `back` moves ago, up to the length. 0 and the length both give the write slot.
float* TAV_GMX_PVT_delay_read(const tav_gmx_pvt_delay* ring, uint32_t back);
}
