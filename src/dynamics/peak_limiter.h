// The look-ahead peak limiter, the last gain stage of the end chain.
//
// It works on planar PCM in segments of 32, 40, 64, 128 or 256 samples and delays the audio by one segment, so a gain
// is known before its samples leave and the output never exceeds 256 x boost x peak. A fast stage catches transients
// and a slow one takes over sustained reduction; every change of gain is a raised-cosine fade across a segment.
// All values are linear. The hard-clip mode replaces all this by a clamp without delay.
#pragma once

#include <array>
#include <cstdint>

#include "dynamics/peak_limiter_tables.h"

struct tav_gmx_pvt_zvlim_version {
    int32_t major;
    int32_t minor;
    int32_t update;
};

struct tav_gmx_pvt_zvlim_state {
    static constexpr uint32_t kMaxHistory = 3;

    int32_t enable = 0;
    float peak = 1.0f;  // the ceiling, in input units
    float boost = tav::kUnityLimiterBoost;
    int32_t hard_clip = 0;
    uint32_t channels = 0;
    uint32_t max_channels = 0;
    int32_t sample_rate = -1;
    uint32_t block_size = 0;
    std::array<float, kMaxHistory> history{1.0f, 1.0f, 1.0f};  // the latest fast targets, which hold the release back
    const tav_gmx_pvt_zvlim_coefs* coefs = nullptr;
    const float* window = nullptr;
    uint32_t segment_length = 0;
    float last_peak = 0.0f;  // of the segment in the delay line
    float last_gain = 1.0f;  // where the current fade starts
    uint32_t history_index = 0;
    uint32_t history_length = 0;
    float slow_gain = 1.0f;
    float gain = 1.0f;  // where the current fade ends
    float fast_target = 1.0f;
    float* delay = nullptr;  // one segment per channel
    uint32_t segment_count = 1;
    float last_boost = tav::kUnityLimiterBoost;
};

extern "C" {

const tav_gmx_pvt_zvlim_version* TAV_GMX_PVT_zvlim_get_version();

// When both pointers are given they receive the two shares of the total, for a caller that keeps the delay line apart.
uint32_t TAV_GMX_PVT_zvlim_query_memory(uint32_t max_channels, uint32_t* state_bytes, uint32_t* delay_bytes,
                                        int32_t segment_length);
// Null for an unsupported segment length. Without `delay_memory` the delay line follows the state.
// The limiter starts disabled and needs a sample rate before it limits.
tav_gmx_pvt_zvlim_state* TAV_GMX_PVT_zvlim_init(uint32_t max_channels, uint32_t segment_length, void* memory,
                                                void* delay_memory);
// Restarts the gain law and empties the delay line; the hold history and the boosts stay.
void TAV_GMX_PVT_zvlim_reset_state(tav_gmx_pvt_zvlim_state* state);

void TAV_GMX_PVT_zvlim_set_enable(tav_gmx_pvt_zvlim_state* state, int32_t on);
void TAV_GMX_PVT_zvlim_set_hard_clip(tav_gmx_pvt_zvlim_state* state, int32_t on);
void TAV_GMX_PVT_zvlim_set_peak(tav_gmx_pvt_zvlim_state* state, float peak);
// The next segment fades from `start_boost` to `boost`.
void TAV_GMX_PVT_zvlim_set_boost(tav_gmx_pvt_zvlim_state* state, float start_boost, float boost);
// These three return 0, or -1 and change nothing.
int32_t TAV_GMX_PVT_zvlim_set_sample_rate(tav_gmx_pvt_zvlim_state* state, int32_t rate);
int32_t TAV_GMX_PVT_zvlim_set_block_size(tav_gmx_pvt_zvlim_state* state, uint32_t size);
int32_t TAV_GMX_PVT_zvlim_set_num_channels(tav_gmx_pvt_zvlim_state* state, uint32_t channels);

int32_t TAV_GMX_PVT_zvlim_get_enable(const tav_gmx_pvt_zvlim_state* state);
int32_t TAV_GMX_PVT_zvlim_get_hard_clip(const tav_gmx_pvt_zvlim_state* state);
float TAV_GMX_PVT_zvlim_get_peak(const tav_gmx_pvt_zvlim_state* state);
float TAV_GMX_PVT_zvlim_get_boost(const tav_gmx_pvt_zvlim_state* state);
int32_t TAV_GMX_PVT_zvlim_get_sample_rate(const tav_gmx_pvt_zvlim_state* state);
uint32_t TAV_GMX_PVT_zvlim_get_block_size(const tav_gmx_pvt_zvlim_state* state);
uint32_t TAV_GMX_PVT_zvlim_get_num_channels(const tav_gmx_pvt_zvlim_state* state);
uint32_t TAV_GMX_PVT_zvlim_get_latency(const tav_gmx_pvt_zvlim_state* state);
float TAV_GMX_PVT_zvlim_get_limiter_gain(const tav_gmx_pvt_zvlim_state* state);

// Limits one block of `in` by the peaks of `detect`; the three may be the same rows. A null `in` row skips its channel
// and a null `detect` row keeps its channel out of the peak. A disabled limiter writes nothing. Hard clipping covers
// the state's channel count, not the argument's, and takes no null rows.
void TAV_GMX_PVT_zvlim_process_indirect(tav_gmx_pvt_zvlim_state* state, float* const* out, const float* const* detect,
                                        const float* const* in, uint32_t in_stride, uint32_t out_stride,
                                        uint32_t channels);
void TAV_GMX_PVT_zvlim_process(tav_gmx_pvt_zvlim_state* state, float* const* out, const float* const* in,
                               uint32_t in_stride, uint32_t out_stride);
}
