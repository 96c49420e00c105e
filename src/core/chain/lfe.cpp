// An LFE is recorded 10 dB low. Inside the chain it has its true level, so that every stage weighs it as it is heard.
#include "core/chain/stages.h"
#include "signal/rows.h"

void tav::shape_lfe(ChainContext& chain) {
    const tav_gmx_pvt_cqmf_block& block = chain.block;
    if (lfe_count(block.format) == 0) return;
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        vmr_complex* row = block.clvec.data[kLfe][slot];
        scale_bins(row, kSplitBins, chain.coefs.lfe_bin_gains);
        zero_row(row + kSplitBins, kBins - kSplitBins);
    }
    if (block.high_band != nullptr) zero_channel(*block.high_band, kLfe);
}
