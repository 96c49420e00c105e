/*
 * Multiplies the channels of a block by real gains, one for each bin and the same in each time
 * slot. run_internal_chain picks the height curves and the optimizer rows, the C entry point
 * matches them to channels, and apply_gains scales in place. The gain that makes up for
 * scaled-down optimizer rows is only recorded in chain.shift_gain, not applied here.
 */
#include "core/chain/internal_chain.h"

#include <algorithm>
#include <array>
#include <functional>

#include "core/chain/stages.h"
#include "signal/blend.h"
#include "signal/rows.h"

using namespace tav;

namespace {

using BinGains = std::array<float, kBins>;

void apply_gains(const tav_gmx_pvt_cqmf_block& block, uint32_t channel, const float* gains) {
    const clvec_buffer& low = block.clvec;
    for (uint32_t slot = 0; slot < low.slots; ++slot) scale_bins(low.data[channel][slot], low.bins, gains);
    if (block.high_band != nullptr) scale_channel(*block.high_band, channel, gains[low.bins - 1]);
}

// Null when the filter is off. Under steering the cue fades with the virtualizer, and `blended` holds the result.
const float* height_curve(const ChainContext& chain, HeightFilterMode mode, BinGains& blended) {
    if (mode == HeightFilterMode::kOff || chain.decisions.advanced_speaker) return nullptr;
    const float* curve =
        mode == HeightFilterMode::kMild ? chain.coefs.height_filter_curve_a : chain.coefs.height_filter_curve_b;
    if (!chain.decisions.matrix_steering) return curve;
    // The amount is squared, so at 0.5 the curve counts for only 0.25 against a flat gain of 1.
    const float share = chain.core.steering.virtualizer_amount * chain.core.steering.virtualizer_amount;
    std::transform(curve, curve + kBins, blended.begin(), [=](float gain) { return blend(share, gain, 1.0f); });
    return blended.data();
}

}  // namespace

tav_gmx_pvt_log_gain TAV_GMX_PVT_tav_gmx_internal_chain_process(tav_gmx_pvt_cqmf_block* block,
                                                                const float* height_gains, const float* rear_gains,
                                                                const void* /*unused*/,
                                                                const float* const* optimizer_gains, int32_t shift) {
    // Heights are taken to be the last channels. With ten channels and four heights the first is
    // channel 6, so 6 and 7 take `height_gains` and 8 and 9 take `rear_gains`.
    const uint32_t first_height = block->clvec.channels - height_count(block->format);
    for (uint32_t channel = 0; channel < block->clvec.channels; ++channel) {
        if (block->is_silent(channel)) continue;
        const float* curve = optimizer_gains != nullptr ? optimizer_gains[channel] : nullptr;
        const float* cue = channel < first_height ? nullptr : channel < first_height + 2 ? height_gains : rear_gains;
        if (curve != nullptr && cue != nullptr) {
            // Merging the curves first means that the bins are scaled once. Only the block's own
            // bins are filled, which still covers the last one, read for the high band.
            BinGains both;
            std::transform(cue, cue + block->clvec.bins, curve, both.begin(), std::multiplies());
            apply_gains(*block, channel, both.data());
        } else if (curve != nullptr || cue != nullptr) {
            apply_gains(*block, channel, curve != nullptr ? curve : cue);
        }
    }
    return optimizer_gains != nullptr ? static_cast<float>(shift) * kLogAmplitudeDoubling : 0.0f;
}

void tav::run_internal_chain(ChainContext& chain) {
    const HeightFilter& filter = chain.core.height_filter;
    const ProcessOptimizer& optimizer = chain.core.process_optimizer;
    // These must live until the call below returns, since height_curve may hand back a pointer
    // into them.
    BinGains front;
    BinGains rear;
    std::array<const float*, kMaxChannels> curves;
    // Taking each row by reference makes the pointers lead into the optimizer's own table; a copy
    // would leave them dangling.
    std::ranges::transform(optimizer.bin_gains, curves.begin(), [](const BinGains& row) { return row.data(); });
    chain.shift_gain = TAV_GMX_PVT_tav_gmx_internal_chain_process(
        &chain.block, height_curve(chain, filter.front.active, front), height_curve(chain, filter.rear.active, rear),
        nullptr, optimizer.enable.active ? curves.data() : nullptr, optimizer.headroom);
}
