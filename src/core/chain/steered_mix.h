// The fade between a virtualized stereo pair and the input it was made from, for content that is better left alone.
#pragma once

#include "core/chain/context.h"

namespace tav {

// Channels 0 and 1 become `wet` times themselves plus `dry_gain` times the dry copy.
void mix_with_dry_copy(ChainContext& chain, float wet, float dry_gain);

}  // namespace tav

// The same for one row of 80 complex values.
extern "C" void mi_virt_steered_mix_inplace(float* row, const float* dry, float wet, float dry_gain);
