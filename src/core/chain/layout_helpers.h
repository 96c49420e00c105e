// Changes of a block's layout, in place. Those that take a whole block treat both bands alike and keep its silent mask
// and, unless they say otherwise, its format right.
#pragma once

#include <cstdint>

#include "core/prepare.h"
#include "signal/block.h"
#include "spatial/downmixer.h"

namespace tav {

// Leaves the silent mask to the caller. Only a fold to stereo or mono uses `gains`.
void fold_to(tav_gmx_pvt_cqmf_block& block, tav_gmx_process_format target, void* scratch,
             const DownmixGains& gains = {}, int32_t type = kPlainDownmix);

// Both channels get the mono signal 3 dB down.
void spread_mono(tav_gmx_pvt_cqmf_block& block);

// From 5.1.x to 7.1.x: the surrounds become the rear pair and the side pair is silent.
void move_surrounds_to_rear(tav_gmx_pvt_cqmf_block& block);

// From x.1.2 to x.1.4: front and rear heights each get the pair 3 dB down.
void split_heights(tav_gmx_pvt_cqmf_block& block);

// Appends silent channels until there are `channels`. The format stays.
void pad_with_silence(tav_gmx_pvt_cqmf_block& block, uint32_t channels);

// Spreads, moves and pads until the block has the channels of `target`. Padding leaves the format as it is.
void complete_layout(tav_gmx_pvt_cqmf_block& block, tav_gmx_process_format target);

}  // namespace tav

extern "C" {

// Leaves `channels` to the caller.
void TAV_GMX_PVT_tav_gmx_mono2stereo_inplace(const clvec_buffer* view);

// `channels` is the new count. Both return the new silent mask.
uint32_t tav_gmx_pvt_x12_to_x14(clvec_buffer* view, uint32_t channels, uint32_t silent_mask);
uint32_t tav_gmx_pvt_51x_to_71x(clvec_buffer* view, uint32_t channels, uint32_t heights, uint32_t silent_mask);

// From 5.1 or any larger layout.
void TAV_GMX_PVT_tav_gmx_make_5_1_2(tav_gmx_pvt_cqmf_block* block, void* scratch);
}
