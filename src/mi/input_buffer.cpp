/*
 * Lays out and maintains the buffer between the spectrum stage and the features: one frame record,
 * optional channel data and a linear store of samples. The same layout function serves the size
 * query and the initialisation, so both must be called with the same arguments.
 */
#include "mi/input_buffer.h"

#include <algorithm>

#include "base/arena.h"
#include "mi/state.h"

using namespace tav;
using namespace tav::mi;

namespace {

tav_gmx_pvt_mi_buffer* lay_out(Arena& arena, uint32_t ring_samples, uint32_t bins, int32_t binaural) {
    auto* buffer = arena.make<tav_gmx_pvt_mi_buffer>();
    auto* samples = arena.make<float>(ring_samples, kRowAlignment);
    auto* channel_data = binaural ? arena.make<ChannelData>(1, kRowAlignment) : nullptr;
    // In the counting pass there is no memory behind the pointers, so nothing may be written
    // before this return.
    if (arena.is_counting()) return nullptr;
    buffer->ring = {.capacity = ring_samples, .fill = 0, .samples = samples};
    buffer->frame.bins = std::min(bins, kBins);
    buffer->frame.channel_data = channel_data;
    return buffer;
}

}  // namespace

uint32_t TAV_GMX_PVT_mi_buffer_query_memory(uint32_t ring_samples, uint32_t bins, int32_t binaural) {
    return bytes_for(lay_out, ring_samples, bins, binaural);
}

tav_gmx_pvt_mi_buffer* TAV_GMX_PVT_mi_buffer_init(void* memory, uint32_t ring_samples, uint32_t bins,
                                                  int32_t binaural) {
    Arena arena(memory);
    return lay_out(arena, ring_samples, bins, binaural);
}

void TAV_GMX_PVT_mi_buffer_reset(tav_gmx_pvt_mi_buffer* buffer, int32_t legacy, int32_t binaural) {
    if (buffer == nullptr) return;
    // The two flags clear separate parts; neither touches the ring or the magnitudes.
    if (legacy) {
        buffer->is_frame_ready = false;
        buffer->frame.energy = 0.0f;
        buffer->frame.exponent = 0;
    }
    if (binaural) wipe(buffer->frame.channel_data);
}

uint32_t TAV_GMX_PVT_mi_buffer_samples_available(const tav_gmx_pvt_mi_sample_ring* ring) { return ring->fill; }

void TAV_GMX_PVT_mi_buffer_write_samples(tav_gmx_pvt_mi_sample_ring* ring, const float* samples, uint32_t count) {
    // The capacity test ends the call for a ring of no samples, which would otherwise loop forever
    // on empty runs. With a capacity of 1280 and a fill of 1200, 200 samples go in as 80 at the
    // end and 120 at the start, leaving a fill of 120.
    while (count > 0 && ring->capacity > 0) {
        const uint32_t run = std::min(count, ring->capacity - ring->fill);
        std::copy_n(samples, run, ring->samples + ring->fill);
        ring->fill = (ring->fill + run) % ring->capacity;
        samples += run;
        count -= run;
    }
}

void TAV_GMX_PVT_mi_buffer_update_samples(tav_gmx_pvt_mi_sample_ring* ring, uint32_t count) {
    if (count > ring->fill) return;
    // The remaining samples move to the front, so the oldest one is at index 0 again.
    std::shift_left(ring->samples, ring->samples + ring->fill, count);
    ring->fill -= count;
}
