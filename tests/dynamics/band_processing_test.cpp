/*
 * Follows band levels and gains through measuring, applying, equalising and metering, on small
 * blocks whose results can be worked out by hand. Channels map to groups, and bins map to bands
 * through a list of band ends; the expected values follow from these two maps. Log gains are
 * compared in decibels, and exact comparisons mark values that must be clipped, silent or
 * untouched.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dynamics/band_gains.h"
#include "dynamics/band_levels.h"
#include "dynamics/complex_equalizer.h"
#include "dynamics/visualizer.h"
#include "support/hybrid_block.h"
#include "support/memory.h"
#include "support/meters.h"

namespace tav::test {
namespace {

// Log gains are linear in decibels, with 130 dB to one unit.
double db(tav_gmx_pvt_log_gain value) { return 130.0 * value; }

TEST(BandLevels, MeasureThePowerOfEachGroup) {
    for (const auto* layout : {&kBands32k, &kBands44k, &kBands48k}) {
        HybridBlock block(5);
        Random random(1);
        // The last amplitude is far above full scale and drives its group into the upper limit of
        // the levels.
        const float amplitudes[] = {0.1f, 0.01f, 0.05f, 1.0f, 1000.0f};
        for (uint32_t channel = 0; channel < 5; ++channel) block.fill_with_noise(channel, random, amplitudes[channel]);
        // Indexed by channel. Channels 0 and 2 share group 0, channel 3 belongs to none, and group
        // 2 has no channel at all.
        const GroupMap groups = {0, 1, 0, kNoGroup, 3};
        BandVectorStorage storage(4, layout->band_count);
        const auto& [levels, gains] = storage.vectors;
        // A stale gain, to show that measuring clears the gains, even in a band that the layout
        // may not have.
        gains.rows[1][19] = 1.0f;
        const uint32_t* ends = layout->band_ends.data();

        TAV_GMX_PVT_q2le_process(&block.view, log_gain_from_db(-10), ends, log_gain_from_db(6), groups.data(), &levels,
                                 &gains);

        for (uint32_t band = 0; band < layout->band_count; ++band) {
            const auto energy = [&](uint32_t channel) {
                // Ends are exclusive, so a band runs from the end of the one before it up to its
                // own end.
                return block.energy(channel, band_start(ends, band), ends[band]);
            };
            // Channels in a group add as powers, not as amplitudes.
            EXPECT_NEAR(db(levels.rows[0][band]), db_from_power(energy(0) + energy(2)) + 4, 0.03);
            EXPECT_NEAR(db(levels.rows[1][band]), db_from_power(energy(1)) + 4, 0.03);
            // A group without channels reads exact silence, not the logarithm of a tiny power. The
            // loud group stops at 30 dB.
            EXPECT_EQ(levels.rows[2][band], kLogSilence);
            EXPECT_NEAR(db(levels.rows[3][band]), 30, 1e-4);
        }
        // Where the layout has only 19 bands, the unused last entry must be silent; with 20 bands
        // it must not be.
        EXPECT_EQ(levels.rows[0][19] == kLogSilence, layout->band_count == 19);
        EXPECT_EQ(gains.rows[1][19], 0.0f);
    }
}

TEST(BandGains, LowerAllGroupsByTheExcessOfTheLoudestAndSaturate) {
    HybridBlock low(3);
    HybridBlock high(3);
    for (uint32_t channel = 0; channel < 3; ++channel) {
        // Each of these bins has a power of 0.1^2 + 0.1^2 = 0.02, the reference in `gain_db`.
        for (uint32_t bin = 0; bin < kBins; ++bin) low.at(channel, 3, bin) = high.at(channel, 3, bin) = {0.1f, -0.1f};
    }
    BandVectorStorage storage(2, 20);
    const auto& [levels, gains] = storage.vectors;
    // Group 0 is 5 dB above the ceiling of 10 dB passed below, so both groups lose 5 dB in band
    // 19, although group 1 is not loud itself.
    levels.rows[0][19] = log_gain_from_db(15);
    gains.rows[1][19] = log_gain_from_db(2);
    gains.rows[0][1] = log_gain_from_db(40);
    const tav_gmx_pvt_cqmf_block block = {0, kStereo, low.view, &high.view, 0, 0, 1};

    apply_band_gains(block, storage.vectors, {1, kNoGroup, 0}, kBands48k.band_ends.data(), log_gain_from_db(-3),
                     log_gain_from_db(10));

    const auto gain_db = [](HybridBlock& b, uint32_t channel, uint32_t bin) {
        return db_from_power(b.energy(channel, bin, bin + 1) / 0.02);
    };
    for (HybridBlock* band : {&low, &high}) {
        // Channel 2 is in group 0: -3 - 5 = -8 dB. Channel 0 is in group 1 and has 2 dB of its
        // own: -3 + 2 - 5 = -6 dB. Channel 1 has no group and stays as it was.
        EXPECT_NEAR(gain_db(*band, 2, 76), -8, 0.01);
        EXPECT_NEAR(gain_db(*band, 0, 54), -6, 0.01);
        EXPECT_NEAR(gain_db(*band, 1, 76), 0, 1e-5);
    }
    // Bin 53 is the last one below band 19, so it gets the common -3 dB and no reduction.
    EXPECT_NEAR(gain_db(low, 0, 53), -3, 0.01);
    // 37 dB would take 0.1 to about 7, so both parts stop at full scale with their signs kept.
    EXPECT_EQ(low.at(2, 3, 2).re, 1.0f);
    EXPECT_EQ(low.at(2, 3, 3).im, -1.0f);
}

TEST(ComplexEqualizer, RotatesBinsAndReportsItsBandGains) {
    Memory memory(tav_gmx_pvt_complex_equalizer_param_query_memory(3));
    auto& params = *tav_gmx_pvt_complex_equalizer_param_init(3, memory.get());
    // Pairs of real and imaginary parts. Only the imaginary part is set, so each bin is turned by
    // 90 degrees, and the bins left at zero are muted.
    std::vector<int32_t> quarter_turn(2 * kBins);
    // Band 1 (bins 2 and 3) is all zeros.
    for (uint32_t bin = 0; bin < kBins; ++bin) quarter_turn[2 * bin + 1] = bin == 0 || bin == 2 || bin == 3 ? 0 : 16384;
    // The gain is coefficient * 2^(headroom - 15): 16384 with headroom 2 gives 2. The headroom of
    // 1000 is limited to 30, which gives 2^29.
    const int32_t headrooms[] = {2, 5, 1000};
    const int32_t* blocks[] = {quarter_turn.data(), nullptr, quarter_turn.data()};
    EXPECT_TRUE(request_complex_equalizer_tuning(params, headrooms, blocks));
    // The same tuning a second time is no change, so the request reports false.
    EXPECT_FALSE(request_complex_equalizer_tuning(params, headrooms, blocks));
    // The requests and the dirty flag have to be set before the update, which brings them into the
    // active equalizer.
    params.enable.request(1);
    params.dirty = true;
    tav_gmx_pvt_complex_equalizer_update_control(&params, 3, 20, kBands48k.band_ends.data());

    HybridBlock rows(4);
    for (uint32_t channel = 0; channel < 4; ++channel) rows.at(channel, 2, 76) = {0.1f, 0.2f};
    apply_complex_equalizer(params, {0, kStereo, rows.view, nullptr, 0, 0, 1});

    // (0.1 + 0.2i) * 2i = -0.4 + 0.2i.
    EXPECT_EQ(rows.at(0, 2, 76).re, -0.4f);
    EXPECT_EQ(rows.at(0, 2, 76).im, 0.2f);
    // Channel 1 has a null block, and channel 3 lies beyond the three channels of the parameters.
    // Both pass through unchanged.
    EXPECT_EQ(rows.at(1, 2, 76).re, 0.1f);
    EXPECT_EQ(rows.at(2, 2, 76).im, std::ldexp(0.1f, 29));
    EXPECT_EQ(rows.at(3, 2, 76).re, 0.1f);
    // Band 0 averages the powers of a muted bin and a bin with gain 2: (0 + 4) / 2 = 2, or 3.01
    // dB. Band 19 has gain 2 throughout, or 6.02 dB.
    EXPECT_NEAR(db(active_equalizer(params, 0)->band_gains[0]), 3.01, 0.01);
    EXPECT_NEAR(db(active_equalizer(params, 0)->band_gains[19]), 6.02, 0.01);
    // What the fast logarithm makes of no power at all, whatever the headroom: about -8 dB, not silence.
    EXPECT_NEAR(active_equalizer(params, 0)->band_gains[1], -2.6931152f * kLogPowerDoubling, 1e-7);
}

class VisualizerMeters : public ::testing::Test {
protected:
    void feed(double level_db, int blocks) {
        BandArray levels;
        levels.fill(log_gain_from_db(level_db));
        // Rising in steps of 40 per band, so an average shows which bands went into it.
        const auto gains = const_math::tabulate<int32_t, kMaxBands>([](size_t band) { return 40 * band; });
        for (int i = 0; i < blocks; ++i) TAV_GMX_PVT_visualizer_bands_store(state, 20, gains.data(), levels.data());
    }

    double excitation_db() const {
        int32_t reading = 0;
        TAV_GMX_PVT_visualizer_excitations_get(state, &reading, 1);
        // Readings count sixteenths of a decibel.
        return reading / 16.0;
    }

    // Declared before `state`, whose initializer needs this memory.
    Memory memory{TAV_GMX_PVT_visualizer_query_memory()};
    tav_gmx_pvt_visualizer_state* state = TAV_GMX_PVT_visualizer_init(memory.get(), 48000);
};

TEST_F(VisualizerMeters, JumpToAnOnsetAndFallSixtyDecibelsASecond) {
    feed(30, 1);
    EXPECT_NEAR(excitation_db(), 30 - 11.5, 0.1);
    feed(30, 50);
    // 75 blocks of 5.33 ms last 0.4 s, which at 60 dB a second makes 24 dB. Another 75 would lead
    // to -18 dB, but the reading stops at -12.
    feed(-130, 75);
    EXPECT_NEAR(excitation_db(), 30 - 24, 0.2);
    feed(-130, 75);
    EXPECT_EQ(excitation_db(), -12);
}

TEST_F(VisualizerMeters, CustomBandsGatherTheProcessingBands) {
    feed(10, 100);
    // These take bands 0-1, 2, 3-9, 10-19 and none.
    const uint32_t centres[] = {100, 190, 1000, 19000, 21000};
    int32_t excitations[5];
    int32_t gains[5];
    // The second update has more bands and other centres, so nothing of this first layout may
    // survive it.
    TAV_GMX_PVT_visualizer_custom_bands_update(state, kBands48k.band_centres.data(), 20, 2, centres + 2);
    TAV_GMX_PVT_visualizer_custom_bands_update(state, kBands48k.band_centres.data(), 20, 5, centres);
    TAV_GMX_PVT_visualizer_custom_bands_compute(state, excitations, gains);
    // Gains are averaged over the bands taken, (0 + 40) / 2 = 20, while excitations add as powers:
    // two bands at 10 dB make 13 dB.
    EXPECT_EQ(gains[0], 20);
    EXPECT_NEAR(excitations[0], 13 * 16, 1);
    EXPECT_EQ(gains[1], 80);
    EXPECT_EQ(gains[2], 240);
    EXPECT_EQ(gains[4], 576);
    // A custom band that takes no processing band still reads the level of a single one.
    EXPECT_NEAR(excitations[4], 10 * 16, 1);
}

}  // namespace
}  // namespace tav::test
