/*
 * Checks that the synthesis turns bands + 13 hybrid bins into bands, in place. The first 16 bins
 * merge into three bands, and the rest move down by 13. The state lives in caller memory, sized by
 * a query with the same configuration, so that memory has to outlive the processing.
 */
#include "signal/hybrid_synthesis.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/memory.h"

namespace tav::test {
namespace {

TEST(HybridSynthesis, MergesAndCompactsTheRowsInUse) {
    for (const uint32_t bands : {64u, 256u}) {
        // Built for more channels than the block has, as the end chain does.
        const tav_gmx_pvt_hybrid_config config{.channels = 3, .mode = kHybridMode844, .bands = bands};
        Memory memory(TAV_GMX_PVT_hybrid_filter_synthesis_query_memory(&config));
        const auto* state = TAV_GMX_PVT_hybrid_filter_synthesis_init(&config, memory.get());

        std::vector<vmr_complex> ramp;
        // The real part is the bin's own index, so a sum tells which bins went into a band; the
        // constant imaginary part shows their signs.
        for (uint32_t bin = 0; bin < bands + 13; ++bin) ramp.push_back({static_cast<float>(bin), 1});
        std::vector<std::vector<vmr_complex>> rows(4, ramp);
        vmr_complex* const left[] = {rows[0].data(), rows[1].data()};
        vmr_complex* const right[] = {rows[2].data(), rows[3].data()};
        vmr_complex* const* const channels[] = {left, right};
        clvec_buffer block{2, 2, bands + 13, channels, 2, 2, bands + 13};

        EXPECT_EQ(TAV_GMX_PVT_hybrid_filter_synthesis_process(state, &block, 2), bands);
        EXPECT_EQ(block.bins, bands);
        for (const auto& row : rows) {
            EXPECT_EQ(row[0].re, 0 + 1 + 2 + 3 + 4 + 6 + 7 + 9);
            // Six of the eight bins add their imaginary part and two subtract it.
            EXPECT_EQ(row[0].im, 6 - 2);
            EXPECT_EQ(row[1].re, 5 + 8 + 10 + 12);
            EXPECT_EQ(row[2].re, 11 + 13 + 14 + 15);
            // Band 3 takes bin 16, and the last band takes the last bin.
            for (uint32_t band = 3; band < bands; ++band) ASSERT_EQ(row[band].re, band + 13);
        }
    }
}

TEST(HybridSynthesis, WithoutChannelsSetsOnlyTheBinCount) {
    const tav_gmx_pvt_hybrid_config config{.channels = 0, .mode = kHybridMode844, .bands = 64};
    Memory memory(TAV_GMX_PVT_hybrid_filter_synthesis_query_memory(&config));
    const auto* state = TAV_GMX_PVT_hybrid_filter_synthesis_init(&config, memory.get());

    std::vector<vmr_complex> row(77, {1, 0});
    vmr_complex* const slots[] = {row.data()};
    vmr_complex* const* const channels[] = {slots};
    clvec_buffer block{1, 1, 77, channels, 1, 1, 77};

    TAV_GMX_PVT_hybrid_filter_synthesis_process(state, &block, 1);
    EXPECT_EQ(block.bins, 64u);
    // Merging would have made this 8, from eight bins of 1.
    EXPECT_EQ(row[0].re, 1);
}

}  // namespace
}  // namespace tav::test
