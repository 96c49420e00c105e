// The surround compressor and the band modulation gain on made-up band levels. Levels and gains are in dB.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/subnormal_guard.h"
#include "dynamics/band_modulation.h"
#include "dynamics/surround_compressor.h"
#include "support/memory.h"

namespace tav::test {
namespace {

constexpr float kDb = log_gain_from_db(1);

// Must run before each block, since the processors add their gain to the levels. Without the
// refill, the next block would start from levels already raised or lowered. It fills `kMaxBands`
// entries even where a layout uses fewer.
void set_levels(const BandVectors& vectors, float db) {
    for (uint32_t group = 0; group < vectors.levels.channels; ++group) {
        std::fill_n(vectors.levels.rows[group], kMaxBands, db * kDb);
        std::fill_n(vectors.gains.rows[group], kMaxBands, 0.0f);
    }
}

TEST(SurroundCompressor, GatesOrWeightsEachBandAndLetsGoSlowly) {
    Memory memory(TAV_GMX_PVT_surround_compressor_query_memory());
    auto* state = TAV_GMX_PVT_surround_compressor_init(48000, memory.get());
    BandVectorStorage storage(3, kMaxBands);
    const auto& [levels, gains] = storage.vectors;
    // The state lives on between calls, so each run starts from the level the previous one left
    // behind. The order of the runs is part of the test.
    const auto run = [&](float db, bool gated, int blocks = 2, float offset_db = 0) {
        for (int block = 0; block < blocks; ++block) {
            set_levels(storage.vectors, db);
            TAV_GMX_PVT_surround_compressor_process(state, offset_db * kDb, 6 * kDb, gated, &levels, &gains, nullptr);
        }
    };
    const auto gain = [&](uint32_t band) { return gains.rows[2][band] / kDb; };

    // Weighted, band 0 is at -88 dB, band 6 at -64.8 dB and band 10 at -60.2 dB.
    run(-65, true);
    // Gated, a band gets nothing when its weighted level is too low, the full 6 dB when it is high
    // enough for its threshold, and a share in between.
    EXPECT_EQ(gain(0), 0);
    EXPECT_FLOAT_EQ(gain(6), 6);
    EXPECT_NEAR(gain(10), 6 * 0.48, 0.01);
    // The gain is also added to the level: -65 + 6 = -59. Only the last group is treated, so group
    // 1 keeps a gain of 0.
    EXPECT_NEAR(levels.rows[2][6] / kDb, -59, 1e-3);
    EXPECT_EQ(gains.rows[1][6], 0);
    // The offset of 10 dB lifts band 10 from its share of 0.48 to the full gain.
    run(-65, true, 1, 10);
    EXPECT_FLOAT_EQ(gain(10), 6);

    run(-65, false);
    // Ungated, the weights alone decide, and they can exceed 1: band 19 gets 6 * 0.5 dB, band 11
    // about 6 * 1.12 = 6.7 dB.
    EXPECT_NEAR(gain(19), 3, 1e-4);
    EXPECT_NEAR(gain(11), 12 * 0.55935687, 1e-4);

    // Twenty bands at -30 dB weigh -15 dB, from where the level falls by 17 dB a second.
    run(-30, true);
    EXPECT_EQ(gain(10), 0);
    const float loud = state->level;
    // The 94 blocks of 5.33 ms last about half a second, in which the fall comes to 8.7 dB. The
    // quieter input must not pull the level down faster.
    run(-60, true, 94);
    EXPECT_NEAR((loud - state->level) / kDb, 8.7, 0.1);
}

TEST(BandModulation, RaisesSwellsAndLowersDecaysAndSteadySound) {
    const SubnormalGuard as_in_the_core;
    for (const auto& [rate, coefs] :
         {std::pair(32000, &kBandModulation32k), {44100, &kBandModulation44k}, {48000, &kBandModulation48k}}) {
        SCOPED_TRACE(rate);
        Memory memory(TAV_GMX_PVT_rs_query_memory());
        auto* state = TAV_GMX_PVT_rs_init(coefs, rate, memory.get());
        BandVectorStorage storage(2, band_layout(rate).band_count);
        const auto& [levels, gains] = storage.vectors;
        // The level moves in equal steps and reaches `to_db` exactly in the last block, since
        // (block + 1) / blocks is then 1. Only the gains after that block are checked.
        const auto ramp = [&](float from_db, float to_db, int blocks, float expected_db) {
            for (int block = 0; block < blocks; ++block) {
                set_levels(storage.vectors, std::lerp(from_db, to_db, (block + 1.0f) / blocks));
                TAV_GMX_PVT_rs_process(state, &levels, &gains);
            }
            for (uint32_t b = 0; b < levels.bands; ++b) {
                EXPECT_NEAR(gains.rows[1][b] / kDb, expected_db, 0.35) << from_db << " to " << to_db << ", band " << b;
                EXPECT_NEAR(levels.rows[1][b], to_db * kDb + gains.rows[1][b], 1e-6);
            }
        };
        TAV_GMX_PVT_rs_set_amount(state, 16);
        // What counts is the speed of the rise: 30 dB over 300 blocks is 0.1 dB a block and still
        // lowers the bands, while 80 dB over 150 blocks is 0.53 dB a block and raises them.
        ramp(-125, -95, 300, -11.5);
        ramp(-90, -10, 150, 4.5);
        ramp(-10, -70, 300, -11.5);
        ramp(-70, -70, 1200, -11.5);
        // Half the amount halves the gain: -11.5 / 2 = -5.75 dB.
        TAV_GMX_PVT_rs_set_amount(state, 8);
        ramp(-70, -70, 100, -5.75);
        TAV_GMX_PVT_rs_clear_state(state, rate);
        // A single block, because the lowering would build up again if the steady level went on.
        ramp(-70, -70, 1, 0);
    }
}

}  // namespace
}  // namespace tav::test
