/*
 * Keeps a fixed number of slots in one buffer; a write hands out the current slot and steps on,
 * and reads count back from the write position.
 */
#include "spatial/renderer/slot_ring.h"

#include "base/arena.h"

using namespace tav;

namespace {

tav_gmx_pvt_delay* lay_out(Arena& arena, uint32_t slot_bytes, uint32_t length) {
    auto* ring = arena.take<tav_gmx_pvt_delay>();
    float* buffer = arena.make<float>(slot_bytes / sizeof(float) * length, kRowAlignment);
    if (ring) *ring = {length, 0, buffer, slot_bytes};
    return ring;
}

}  // namespace

uint32_t TAV_GMX_PVT_delay_query_memory(uint32_t slot_bytes, uint32_t length) {
    return bytes_for(lay_out, slot_bytes, length);
}

tav_gmx_pvt_delay* TAV_GMX_PVT_delay_init(uint32_t slot_bytes, uint32_t length, void* memory) {
    Arena arena(memory);
    return lay_out(arena, slot_bytes, length);
}

float* TAV_GMX_PVT_delay_get_write_ptr(const tav_gmx_pvt_delay* ring) { return TAV_GMX_PVT_delay_read(ring, 0); }

float* TAV_GMX_PVT_delay_write(tav_gmx_pvt_delay* ring) {
    float* slot = TAV_GMX_PVT_delay_get_write_ptr(ring);
    if (++ring->write_index == ring->length) ring->write_index = 0;
    return slot;
}

float* TAV_GMX_PVT_delay_read(const tav_gmx_pvt_delay* ring, uint32_t back) {
    // The length is added before back is taken off, so the unsigned index cannot wrap below zero:
    // with length 10 and write index 3, back 4 gives 9 and back 10 gives 3, the write slot.
    const uint32_t index = ring->write_index + (back > ring->write_index ? ring->length : 0) - back;
    return ring->buffer + index * (ring->slot_bytes / sizeof(float));
}
