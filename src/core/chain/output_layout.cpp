// Brings a block that no virtualizer has rendered down to the output layout, and any block up to it.
#include "core/chain/layout_helpers.h"
#include "core/chain/stages.h"

namespace tav {
namespace {

void fold_surplus_channels(ChainContext& chain, tav_gmx_process_format target, tav_gmx_output_mode mode) {
    tav_gmx_pvt_cqmf_block& block = chain.block;
    if (block.format == target) return;
    const DownmixGains& gains = chain.core.buffer.downmix;
    const uint32_t channels = block.clvec.channels;
    if (channel_count(target) < channels || (channel_count(target) == channels && height_count(block.format) > 0)) {
        const bool is_matrixed = mode == TAV_GMX_OUTPUT_STEREO_MATRIXED || mode == TAV_GMX_OUTPUT_5_1_MATRIXED;
        // Bass extraction leaves a mono block padded to six channels, of which the fold would fill only the left.
        if (base_layout(block.format) == base_layout(kMono)) spread_mono(block);
        fold_to(block, target, chain.scratch, gains, is_matrixed ? kMatrixedDownmix : kPlainDownmix);
    } else if (block.format == k7_1 && base_layout(target) == base_layout(k5_1) && !chain.is_upmixed) {
        // The rear pair would land on the heights.
        fold_to(block, k5_1, chain.scratch, gains);
    }
}

}  // namespace

void convert_to_output_layout(ChainContext& chain) {
    const Decisions& decisions = chain.decisions;
    if (!decisions.is_virtualized()) {
        fold_surplus_channels(chain, decisions.virtualizer_format, chain.core.output.mode.active);
    }
    complete_layout(chain.block, decisions.virtualizer_format);
}

}  // namespace tav
