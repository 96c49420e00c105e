// Conversions between the caller's PCM and the core's planar floats, on which full scale is 1.
#pragma once

#include <array>
#include <cstdint>

#include "core/tav_gmx.h"
#include "signal/block.h"

namespace tav {

// A caller's buffer from some frame on, with at most twelve channels.
class PcmView {
public:
    PcmView(const tav_gmx_pcm_buffer& whole, uint32_t first_frame);

    PcmView(const PcmView&) = delete;
    PcmView& operator=(const PcmView&) = delete;

    const tav_gmx_pcm_buffer& buffer() const { return buffer_; }

private:
    std::array<void*, kMaxChannels> channels_{};
    tav_gmx_pcm_buffer buffer_;
};

// One NaN would stay for ever in every filter and statistic behind it. So this is the core's only gate: what is not
// finite becomes 0, and magnitudes stop at 2^15, where no power overflows. `count` is a multiple of 4.
void make_safe(float* values, uint32_t count);

// Fills the channels in use of `samples` with safe values.
void read_pcm(const tav_gmx_pcm_buffer& input, const tav_gmx_pvt_sample_block& samples);

// Writes the channels that both have. Integers are rounded to nearest and saturate.
void write_pcm(const tav_gmx_pvt_sample_block& samples, const tav_gmx_pcm_buffer& output);

int32_t to_q31(float x);

}  // namespace tav
