/*
 * Checks crosstalk cancellation for a pair of speakers, with its gain smoothing, table choice and
 * centre handling. Virtualizer owns the memory of the state and the blocks that processing changes
 * in place; ears then applies the symmetric speaker-to-ear paths to the output, which gives what a
 * listener would hear. Gains carry over from one process call to the next until a reset.
 */
#include <gtest/gtest.h>

#include <complex>

#include "spatial/speaker/adaptive.h"
#include "support/exact.h"
#include "support/hybrid_block.h"
#include "support/memory.h"

using namespace tav;
using namespace tav::test;

namespace {

struct Virtualizer {
    Virtualizer(uint32_t base_rate, uint32_t angle)
        : band_ends(band_layout(base_rate).band_ends.data()),
          state(TAV_GMX_PVT_asv_init(kMaxBands, base_rate, angle, memory.get())) {}

    void process(uint32_t start_bin) {
        TAV_GMX_PVT_asv_process(state, &block.view, &centre.view, start_bin, band_ends);
    }

    uint32_t end_bin() const { return band_ends[state->bands - 1]; }

    // What the left and the right ear get in the first slot.
    std::pair<Exact, Exact> ears(uint32_t bin) {
        const SymmetricMatrix& paths = state->speaker_paths[bin];
        const Exact near(paths[0], paths[1]);
        const Exact far(paths[2], paths[3]);
        const Exact left = exact(block.at(kLeft, 0, bin));
        const Exact right = exact(block.at(kRight, 0, bin));
        return {near * left + far * right, far * left + near * right};
    }

    // Has to stay declared before state, whose initialiser already uses this memory.
    Memory memory{TAV_GMX_PVT_asv_query_memory(kMaxBands)};
    const uint32_t* band_ends;
    tav_gmx_pvt_asv* state;
    HybridBlock block{2};
    HybridBlock centre{1};
};

TEST(AdaptiveSpeaker, KeepsTheLeftSignalFromTheRightEarAtTheSameLevel) {
    for (const uint32_t rate : {32000, 44100, 48000}) {
        for (const uint32_t angle : SV_XTC_SPK_ANGLE) {
            Virtualizer v(rate, angle);
            // 0.6 and 0.8 give each bin an energy of 1, so energies can be compared with bin
            // counts.
            for (uint32_t bin = 0; bin < kBins; ++bin) v.block.at(kLeft, 0, bin) = {0.6f, 0.8f};
            v.process(0);
            // Energy at the speakers plus energy at the ears, over the processed bins; half of it
            // has to equal the input's.
            double heard = v.block.energy(kLeft, 0, v.end_bin()) + v.block.energy(kRight, 0, v.end_bin());
            for (uint32_t bin = 0; bin < v.end_bin(); ++bin) {
                const auto [left, right] = v.ears(bin);
                heard += std::norm(left) + std::norm(right);
                // The four lowest bins only need the right ear quieter than the left; from there
                // on it must be 20 dB down.
                EXPECT_LT(std::abs(right / left), bin < 4 ? 1 : 0.1) << rate << " Hz, " << angle << ", bin " << bin;
            }
            EXPECT_NEAR(heard / 2, v.end_bin(), 1e-3);
            EXPECT_NEAR(v.block.energy(kLeft, v.end_bin()), kBins - v.end_bin(), 1e-4);
            EXPECT_EQ(v.block.energy(kRight, v.end_bin()), 0);
        }
    }
}

TEST(AdaptiveSpeaker, StartsAtTheStartBinWithTheNearestTable) {
    // Angles 0 and 7 share the table of 17 bands, and 8 already takes one of 15.
    for (const auto& [angle, bands] : {std::pair{0u, 17u}, {7, 17}, {8, 15}, {13, 13}, {17, 12}, {22, 11}, {28, 9}}) {
        Virtualizer v(48000, 10);
        TAV_GMX_PVT_asv_update(v.state, 48000, angle);
        EXPECT_EQ(v.state->bands, bands) << angle;
        Random random(1);
        v.block.fill_with_noise(kLeft, random, 1);
        v.process(6);
        EXPECT_EQ(v.block.energy(kRight, 0, 6), 0);
        EXPECT_GT(v.block.energy(kRight, 6, 7), 0);
    }
}

TEST(AdaptiveSpeaker, TheGainFollowsSlowlyUntilAReset) {
    Virtualizer v(48000, 10);
    const auto gain_for = [&](float right) {
        v.block.reset(2);
        v.block.at(kLeft, 0, 4) = {1, 0};
        v.block.at(kRight, 0, 4) = {right, 0};
        v.process(0);
        return v.block.energy(kLeft);
    };
    const double alone = gain_for(1);
    // Opposite signs pull the stored gain away, and a single block with equal signs does not bring
    // it back.
    gain_for(-1);
    EXPECT_LT(gain_for(1), alone / 2);
    TAV_GMX_PVT_asv_reset(v.state, kMaxBands);
    EXPECT_EQ(gain_for(1), alone);
}

TEST(AdaptiveSpeaker, OnlyTheCentreAndTheLfeEscapeTheEqualiser) {
    Virtualizer v(44100, 10);
    v.block.reset(6);
    for (uint32_t channel = 0; channel < 6; ++channel) v.block.at(channel, 3, 76) = {0, 1};
    TAV_GMX_PVT_asv_direction_eq(v.state, &v.block.view, &v.centre.view);
    // The centre row is 0 because it has been moved to the centre block, from which process later
    // adds it to both sides at 0.707.
    const float expected[] = {0.940025f, 0.940025f, 0, 1, 0.940025f, 0.940025f};
    for (uint32_t channel = 0; channel < 6; ++channel) EXPECT_EQ(v.block.at(channel, 3, 76).im, expected[channel]);
    v.block.reset(2);
    v.process(0);
    for (const uint32_t channel : {kLeft, kRight}) EXPECT_NEAR(v.block.energy(channel), 0.707 * 0.707, 1e-6);
}

}  // namespace
