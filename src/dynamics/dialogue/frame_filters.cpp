/*
 * Keeps the last `length` values or frames in rings and derives from them a delayed frame, a
 * moving average or a moving sum. Each run puts its input in the slot of the oldest entry and
 * moves the index on, so an index of 0 afterwards means that a round has just ended. The averages
 * divide by the full length from the first call, so the zeros of a new ring count as inputs.
 */
#include "dynamics/dialogue/frame_filters.h"

#include <algorithm>
#include <span>
#include <utility>

using namespace tav;

namespace {

// The slot for this call's input.
uint32_t take_slot(uint32_t& index, uint32_t length) {
    return std::exchange(index, index + 1 < length ? index + 1 : 0);
}

// At the end of a round the fresh sum holds exactly the entries now in the ring, so it can replace
// the average. With a length of 3, calls 1 to 3 add into it and call 3 hands it over and empties
// it; call 4 adds and subtracts again.
template <typename T>
void slide(T& average, T& fresh_sum, T entering, T leaving, bool ends_round) {
    fresh_sum += entering;
    average = ends_round ? std::exchange(fresh_sum, T{0}) : average + entering - leaving;
}

}  // namespace

void TAV_GMX_PVT_vmr_ex_delay_init(tav_gmx_pvt_vmr_ex_delay* delay, uint32_t length, void* memory) {
    Arena arena(memory);
    *delay = {length, 0, arena.make<BandArray>(length, kRowAlignment), arena.make<int32_t>(length, kRowAlignment)};
}

// `frames` was the first array placed in the memory, so the init puts both arrays back where they
// were.
void TAV_GMX_PVT_vmr_ex_delay_clear(tav_gmx_pvt_vmr_ex_delay* delay) {
    TAV_GMX_PVT_vmr_ex_delay_init(delay, delay->length, delay->frames);
}

int32_t TAV_GMX_PVT_vmr_ex_delay_run(tav_gmx_pvt_vmr_ex_delay* delay, float* out, const float* in, int32_t tag) {
    const uint32_t slot = take_slot(delay->index, delay->length);
    // Copied before the input overwrites the slot. As `out` is written last, it may be the same
    // buffer as `in`.
    const BandArray oldest = delay->frames[slot];
    std::copy_n(in, kMaxBands, delay->frames[slot].begin());
    std::ranges::copy(oldest, out);
    return std::exchange(delay->tags[slot], tag);
}

void TAV_GMX_PVT_vmr_scalar_avg_filter_init(tav_gmx_pvt_vmr_scalar_avg_filter* filter, uint32_t length, float* ring) {
    *filter = {};
    filter->length = length;
    filter->inverse_length = 1.0f / static_cast<float>(length);
    filter->ring = ring;
    std::fill_n(ring, length, 0.0f);
}

void TAV_GMX_PVT_vmr_scalar_avg_filter_clear(tav_gmx_pvt_vmr_scalar_avg_filter* filter) {
    TAV_GMX_PVT_vmr_scalar_avg_filter_init(filter, filter->length, filter->ring);
}

float TAV_GMX_PVT_vmr_scalar_avg_filter_run(tav_gmx_pvt_vmr_scalar_avg_filter* filter, float x) {
    const float share = x * filter->inverse_length;
    // The ring keeps the share that was added, so the very same number is subtracted one round
    // later. Taking the slot also moves the index, which the next line tests.
    const float leaving = std::exchange(filter->ring[take_slot(filter->index, filter->length)], share);
    slide(filter->average, filter->fresh_sum, share, leaving, filter->index == 0);
    return filter->average;
}

void TAV_GMX_PVT_vmr_ex_avg_filter_init(tav_gmx_pvt_vmr_ex_avg_filter* filter, uint32_t length, BandArray* ring) {
    *filter = {};
    filter->length = length;
    filter->inverse_length = 1.0f / static_cast<float>(length);
    filter->ring = ring;
    std::fill_n(ring, length, BandArray{});
}

void TAV_GMX_PVT_vmr_ex_avg_filter_clear(tav_gmx_pvt_vmr_ex_avg_filter* filter) {
    TAV_GMX_PVT_vmr_ex_avg_filter_init(filter, filter->length, filter->ring);
}

const float* TAV_GMX_PVT_vmr_ex_avg_filter_run(tav_gmx_pvt_vmr_ex_avg_filter* filter, const float* frame) {
    BandArray& slot = filter->ring[take_slot(filter->index, filter->length)];
    const bool ends_round = filter->index == 0;
    const double scale = filter->inverse_length;
    for (uint32_t b = 0; b < kMaxBands; ++b) {
        slide(filter->averages[b], filter->fresh_sums[b], double{frame[b]} * scale, double{slot[b]} * scale,
              ends_round);
        // The frame is stored unscaled because the noise floor also reads this ring, to measure
        // how far the levels stray from their mean.
        slot[b] = frame[b];
        filter->mean[b] = static_cast<float>(filter->averages[b]);
    }
    return filter->mean.data();
}

void TAV_GMX_PVT_vmr_shift_ex_avg_filter_init(tav_gmx_pvt_vmr_shift_ex_avg_filter* filter, uint32_t length,
                                              void* memory) {
    *filter = {length, 0, Arena(memory).make<BandArray>(length, kRowAlignment)};
}

void TAV_GMX_PVT_vmr_shift_ex_avg_filter_clear(tav_gmx_pvt_vmr_shift_ex_avg_filter* filter) {
    TAV_GMX_PVT_vmr_shift_ex_avg_filter_init(filter, filter->length, filter->frames);
}

void TAV_GMX_PVT_vmr_shift_ex_avg_filter_run(tav_gmx_pvt_vmr_shift_ex_avg_filter* filter, float* out, const float* in) {
    std::copy_n(in, kMaxBands, filter->frames[take_slot(filter->index, filter->length)].begin());
    for (uint32_t b = 0; b < kMaxBands; b += kLanes) {
        F4 sum = 0.0f;
        for (const BandArray& frame : std::span(filter->frames, filter->length)) sum += F4::load(&frame[b]);
        sum.store(out + b);
    }
}
