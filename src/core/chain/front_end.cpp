// The volume is split in two. A cut is made here, where it gives the later stages room; a boost waits for the end of
// the chain, where the regulator and the limiter can hold it.
#include <algorithm>

#include "core/chain/stages.h"
#include "signal/rows.h"

void tav::run_front_end(ChainContext& chain) {
    tav_gmx_pvt_cqmf_block& block = chain.block;
    const tav_gmx_pvt_log_gain cut = std::min(block.pending_gain, 0.0f);
    const float factor = linear_from_log_gain(cut + kHeadroom);
    for_both_bands(block, [=](const clvec_buffer& band) { scale_channels(band, factor); });
    block.pending_gain -= cut;
    block.applied_gain += cut;
}
