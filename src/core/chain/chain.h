// The chain that every block passes through once, from hybrid bins to the caller's PCM.
#pragma once

#include <cstdint>

#include "core/tav_gmx.h"
#include "signal/block.h"
#include "signal/steering.h"

namespace tav {

// Needs only the instance's `info` and `coefs`.
uint32_t chain_scratch(const tav_gmx_instance& core);

tav_gmx_mi_metadata metadata_of(const tav_gmx_pvt_mi_steering& steering);

}  // namespace tav

// `high` is null up to 48 kHz, and `output` starts at the block's first frame.
extern "C" void cqmf_process_channels(tav_gmx_mi_metadata* metadata, tav_gmx_instance* core,
                                      tav_gmx_pvt_sample_block* samples, const clvec_buffer* low, clvec_buffer* high,
                                      tav_gmx_process_format format, const tav_gmx_pcm_buffer* output, int32_t legacy,
                                      void* scratch);
