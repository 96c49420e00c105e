// Bass extraction moves the low frequencies of the main channels into the LFE channel. Each of the 16 lowest hybrid
// bins gives up a share of itself, set by an eighth-order low-pass weight around the cutoff, so source and target still
// add up to the input. The chain runs it before the upmixer; it keeps no state between blocks.
#pragma once

#include <array>
#include <cstdint>

#include "base/setting.h"
#include "signal/bands.h"
#include "signal/clvec_buffer.h"

struct tav_gmx_pvt_bass_extraction_params {
    tav::Setting<bool> enable;
    tav::Setting<uint32_t> cutoff_frequency{200};  // Hz
    uint32_t cutoff_bin = 0;  // the first bin above the cutoff; the speaker virtualizers keep off those below
    std::array<float, tav::kSplitBins> weights{};
    bool dirty = false;
};

extern "C" {

void tav_gmx_pvt_bass_extraction_param_init(tav_gmx_pvt_bass_extraction_params* params);
void tav_gmx_pvt_bass_extraction_update_control(tav_gmx_pvt_bass_extraction_params* params,
                                                const uint32_t* bin_frequencies, uint32_t base_rate);

// 16 weights from 16 bin frequencies in Hz.
void TAV_GMX_PVT_bass_extraction_coefs_gen(float* weights, int32_t cutoff_hz, const uint32_t* bin_frequencies);

// From the block's channels whose bits are set in `source_mask` into channel `target`.
void TAV_GMX_PVT_bass_extraction_process(const clvec_buffer* block, const float* weights, uint32_t source_mask,
                                         uint32_t target);
}
