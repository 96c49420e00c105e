// The records that carry one block down the chain, in the hybrid domain and in the time domain.
#pragma once

#include <cstdint>

#include "signal/clvec_buffer.h"
#include "signal/gain.h"
#include "signal/layout.h"

// A stage that changes the layout updates `clvec.channels`, `format` and `silent_mask` together.
struct tav_gmx_pvt_cqmf_block {
    uint32_t silent_mask;  // bit n: channel n holds only zeros
    tav_gmx_process_format format;
    clvec_buffer clvec;                 // the 77 hybrid bins
    clvec_buffer* high_band;            // filterbank bands 64 and up; null up to 48 kHz
    tav_gmx_pvt_log_gain applied_gain;  // the share of the system gain that is in the audio already
    tav_gmx_pvt_log_gain pending_gain;  // the share that the end of the chain still has to apply
    float leveler_weight;               // 0..1, written by the leveller

    bool is_silent(uint32_t channel) const { return (silent_mask & tav::channel_bit(channel)) != 0; }
};

// data[channel] is a row of samples.
struct tav_gmx_pvt_sample_block {
    uint32_t channels;
    uint32_t length;
    float* const* data;
    uint32_t max_channels;
    uint32_t max_length;
};
