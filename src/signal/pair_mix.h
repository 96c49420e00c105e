// Mixes of two channels into each other, in place. The core's front end goes to mid and side, and back, with the first.
#pragma once

#include <cstdint>

#include "signal/clvec_buffer.h"

extern "C" {
// Channels 0 and 1 become their sum and their difference, each 3 dB down.
void TAV_GMX_PVT_shuffle_process_inplace(const clvec_buffer* view);

// x becomes a x + b y, and y becomes c x + d y.
void TAV_GMX_PVT_VMRcand_CLCLmixCLCLSSSSU_inplace(vmr_complex* x, vmr_complex* y, float a, float b, float c, float d,
                                                  uint32_t count);
}
