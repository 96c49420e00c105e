/*
 * Changes which channels a block has by scaling, copying and clearing them in place, or by handing
 * a fold to the downmixer. The functions that take a view handle one band; the block functions run
 * them on both. complete_layout strings the growing steps together. Buffers need room for the
 * added channels, as nothing here allocates.
 */
#include "core/chain/layout_helpers.h"

#include <algorithm>

#include "base/numbers.h"
#include "core/chain/context.h"
#include "signal/rows.h"

using namespace tav;

namespace {

constexpr uint32_t kPair = 2;

constexpr uint32_t pair_bits(uint32_t left_channel) {
    return channel_bit(left_channel) | channel_bit(left_channel + 1);
}

tav_gmx_process_format with_base(tav_gmx_process_format format, uint32_t base) {
    return make_format(base, lfe_count(format), height_count(format));
}

}  // namespace

void TAV_GMX_PVT_tav_gmx_mono2stereo_inplace(const clvec_buffer* view) {
    scale_channel(*view, kLeft, kRootHalf);
    copy_channel(*view, kRight, *view, kLeft);
}

uint32_t tav_gmx_pvt_x12_to_x14(clvec_buffer* view, uint32_t channels, uint32_t silent_mask) {
    constexpr float kRoughRootHalf = 0.7071f;  // four places on purpose
    const uint32_t front = channels - 2 * kPair;
    for (const uint32_t channel : {front, front + 1}) {
        scale_channel(*view, channel, kRoughRootHalf);
        copy_channel(*view, channel + kPair, *view, channel);
    }
    view->channels = channels;
    // A silent front height has a silent rear copy: going from 8 to 10 channels, bit 6 also sets
    // bit 8.
    return silent_mask | (silent_mask & pair_bits(front)) << kPair;
}

uint32_t tav_gmx_pvt_51x_to_71x(clvec_buffer* view, uint32_t channels, uint32_t heights, uint32_t silent_mask) {
    // Works from the last channel down, so that no source is overwritten before it is copied. From
    // 5.1.2 to 7.1.2, channel 7 goes to 9, 6 to 8, 5 to 7 and 4 to 6.
    for (uint32_t moved = 1; moved <= heights + kPair; ++moved) {
        copy_channel(*view, channels - moved, *view, channels - moved - kPair);
    }
    zero_channel(*view, kLeftSurround);
    zero_channel(*view, kRightSurround);
    view->channels = channels;
    constexpr uint32_t kUnmoved = channel_bit(kLeftSurround) - 1;
    return (silent_mask & kUnmoved) | (silent_mask & ~kUnmoved) << kPair | pair_bits(kLeftSurround);
}

void TAV_GMX_PVT_tav_gmx_make_5_1_2(tav_gmx_pvt_cqmf_block* block, void* scratch) {
    if (block->format == k5_1_2) return;
    // 7.1 has no heights to keep, so it folds to 5.1 and gets silent ones from the padding below.
    // The old mask describes channels that are now mixed, so it is cleared.
    if (block->format == k7_1 || height_count(block->format) > 0) {
        fold_to(*block, block->format == k7_1 ? k5_1 : k5_1_2, scratch);
        block->silent_mask = 0;
    }
    pad_with_silence(*block, channel_count(k5_1_2));
    block->format = k5_1_2;
}

void tav::fold_to(tav_gmx_pvt_cqmf_block& block, tav_gmx_process_format target, void* scratch,
                  const DownmixGains& gains, int32_t type) {
    for_both_bands(block, [&](clvec_buffer& band) {
        TAV_GMX_PVT_simple_downmixer_process(&band, channel_count(target), gains.centre, gains.surround,
                                             gains.cross_surround, gains.lfe, type, height_count(block.format),
                                             height_count(target), scratch);
    });
    // Set only now, because the fold of each band reads the old height count from it.
    block.format = target;
}

void tav::spread_mono(tav_gmx_pvt_cqmf_block& block) {
    const uint32_t channels = std::max(block.clvec.channels, kPair);
    for_both_bands(block, [=](clvec_buffer& band) {
        TAV_GMX_PVT_tav_gmx_mono2stereo_inplace(&band);
        band.channels = channels;
    });
    block.format = with_base(block.format, base_layout(kStereo));
    // Padding may have marked the right channel silent, and it now holds a copy of the left.
    block.silent_mask &= ~pair_bits(kLeft);
}

void tav::move_surrounds_to_rear(tav_gmx_pvt_cqmf_block& block) {
    const uint32_t channels = block.clvec.channels + kPair;
    // Read before the loop: the first band's pass replaces the mask, and the second would shift it
    // again.
    const uint32_t silent_mask = block.silent_mask;
    for_both_bands(block, [&](clvec_buffer& band) {
        block.silent_mask = tav_gmx_pvt_51x_to_71x(&band, channels, height_count(block.format), silent_mask);
    });
    block.format = with_base(block.format, base_layout(k7_1));
}

void tav::split_heights(tav_gmx_pvt_cqmf_block& block) {
    block.format = make_format(base_layout(block.format), lfe_count(block.format), 2 * kPair);
    const uint32_t silent_mask = block.silent_mask;
    for_both_bands(block, [&](clvec_buffer& band) {
        block.silent_mask = tav_gmx_pvt_x12_to_x14(&band, channel_count(block.format), silent_mask);
    });
}

void tav::pad_with_silence(tav_gmx_pvt_cqmf_block& block, uint32_t channels) {
    // The bits must be set before the bands are padded, as that raises the count this loop starts
    // from.
    for (uint32_t added = block.clvec.channels; added < channels; ++added) block.silent_mask |= channel_bit(added);
    for_both_bands(block, [=](clvec_buffer& band) {
        for (; band.channels < channels; ++band.channels) zero_channel(band, band.channels);
    });
}

void tav::complete_layout(tav_gmx_pvt_cqmf_block& block, tav_gmx_process_format target) {
    // Each step tests the format that the one before left. From 5.1.2 to 7.1.4 the surrounds move,
    // which gives 7.1.2, and then the heights split: 8, 10, then 12 channels.
    if (base_layout(block.format) == base_layout(kMono) && target != kMono) spread_mono(block);
    if (base_layout(block.format) == base_layout(k5_1) && base_layout(target) == base_layout(k7_1)) {
        move_surrounds_to_rear(block);
    }
    if ((block.format == k5_1_2 && target == k5_1_4) || (block.format == k7_1_2 && target == k7_1_4)) {
        split_heights(block);
    }
    pad_with_silence(block, channel_count(target));
}
