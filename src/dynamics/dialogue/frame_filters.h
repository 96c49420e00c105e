// A delay, two moving averages and a moving sum, for one value or one frame of 20 bands per call. The dialogue
// enhancer's flux and noise floor are built from them. Rings belong to the caller, and a length is at least 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/arena.h"
#include "signal/band_vector.h"

// Each frame travels with a tag.
struct tav_gmx_pvt_vmr_ex_delay {
    uint32_t length;
    uint32_t index;
    tav::BandArray* frames;
    int32_t* tags;

    // What its init needs of memory that starts on a row boundary.
    static constexpr size_t bytes(uint32_t slots) {
        return slots * (sizeof(tav::BandArray) + sizeof(int32_t)) + tav::kRowAlignment;
    }
};

// Both averages are running sums. A second sum starts from zero with each round of the ring and replaces the first at
// its end, so rounding errors cannot pile up.
struct tav_gmx_pvt_vmr_scalar_avg_filter {
    uint32_t length;
    uint32_t index;
    float inverse_length;
    float fresh_sum;
    float average;
    float* ring;  // each input over the length
};

struct tav_gmx_pvt_vmr_ex_avg_filter {
    std::array<double, tav::kMaxBands> fresh_sums;
    std::array<double, tav::kMaxBands> averages;
    uint32_t length;
    uint32_t index;
    tav::BandArray mean;
    tav::BandArray* ring;
    float inverse_length;
};

// Adds the ring up anew in every call: it holds powers, whose range is too wide for a running sum.
struct tav_gmx_pvt_vmr_shift_ex_avg_filter {
    uint32_t length;
    uint32_t index;
    tav::BandArray* frames;
};

extern "C" {

void TAV_GMX_PVT_vmr_ex_delay_init(tav_gmx_pvt_vmr_ex_delay* delay, uint32_t length, void* memory);
void TAV_GMX_PVT_vmr_ex_delay_clear(tav_gmx_pvt_vmr_ex_delay* delay);
// Returns the tag of the frame that comes out.
int32_t TAV_GMX_PVT_vmr_ex_delay_run(tav_gmx_pvt_vmr_ex_delay* delay, float* out, const float* in, int32_t tag);

void TAV_GMX_PVT_vmr_scalar_avg_filter_init(tav_gmx_pvt_vmr_scalar_avg_filter* filter, uint32_t length, float* ring);
void TAV_GMX_PVT_vmr_scalar_avg_filter_clear(tav_gmx_pvt_vmr_scalar_avg_filter* filter);
float TAV_GMX_PVT_vmr_scalar_avg_filter_run(tav_gmx_pvt_vmr_scalar_avg_filter* filter, float x);

void TAV_GMX_PVT_vmr_ex_avg_filter_init(tav_gmx_pvt_vmr_ex_avg_filter* filter, uint32_t length, tav::BandArray* ring);
void TAV_GMX_PVT_vmr_ex_avg_filter_clear(tav_gmx_pvt_vmr_ex_avg_filter* filter);
// Returns the filter's `mean`.
const float* TAV_GMX_PVT_vmr_ex_avg_filter_run(tav_gmx_pvt_vmr_ex_avg_filter* filter, const float* frame);

// `memory` has room for `length` frames from its first row boundary on.
void TAV_GMX_PVT_vmr_shift_ex_avg_filter_init(tav_gmx_pvt_vmr_shift_ex_avg_filter* filter, uint32_t length,
                                              void* memory);
void TAV_GMX_PVT_vmr_shift_ex_avg_filter_clear(tav_gmx_pvt_vmr_shift_ex_avg_filter* filter);
// The plain sum, not divided by the length.
void TAV_GMX_PVT_vmr_shift_ex_avg_filter_run(tav_gmx_pvt_vmr_shift_ex_avg_filter* filter, float* out, const float* in);
}
