// Gathers the bass of all channels in the LFE, which a mono or stereo block is first given.
#include "dynamics/bass/bass_extraction.h"

#include "core/chain/layout_helpers.h"
#include "core/chain/stages.h"

void tav::extract_bass(ChainContext& chain) {
    const tav_gmx_pvt_bass_extraction_params& params = chain.core.bass_extraction;
    if (!params.enable.active) return;
    tav_gmx_pvt_cqmf_block& block = chain.block;
    const uint32_t sources = (channel_bit(chain.decisions.input_channels) - 1) & ~channel_bit(kLfe);
    pad_with_silence(block, kLfe + 1);
    block.format = make_format(base_layout(block.format), 1, height_count(block.format));
    TAV_GMX_PVT_bass_extraction_process(&block.clvec, params.weights.data(), sources, kLfe);
    block.silent_mask &= ~channel_bit(kLfe);
}

void tav::pad_extracted_layout(ChainContext& chain) {
    if (chain.core.bass_extraction.enable.active && !chain.is_upmixed) {
        pad_with_silence(chain.block, channel_count(k5_1));
    }
}
