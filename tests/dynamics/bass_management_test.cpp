/*
 * Tests how low frequencies are moved from chosen channels into the LFE channel, and how a
 * compressor then shapes the lowest bands. Both follow the same course: values are requested, the
 * dirty flag is set, an update turns them into coefficients, and processing uses only those
 * coefficients. The extraction is compared with its filter formula. The compressor is fed constant
 * levels, and its gain is read from the highest band it treats.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dynamics/bass/bass_compressor.h"
#include "dynamics/bass/bass_extraction.h"
#include "support/hybrid_block.h"

namespace tav::test {
namespace {

tav_gmx_pvt_bass_extraction_params extraction_at(int32_t cutoff_hz, const tav_gmx_pvt_band_layout& layout) {
    tav_gmx_pvt_bass_extraction_params params;
    params.enable.request(1);
    params.cutoff_frequency.request(cutoff_hz);
    params.dirty = true;
    tav_gmx_pvt_bass_extraction_update_control(&params, layout.bin_frequencies.data(), layout.base_rate);
    return params;
}

TEST(BassExtraction, FindsTheFirstBinAboveTheCutoff) {
    // The same cutoff gives different bins because bin frequencies scale with the sample rate: at
    // 48 kHz bin 0 already lies above 45 Hz, at 44.1 kHz it does not.
    EXPECT_EQ(extraction_at(45, kBands48k).cutoff_bin, 0u);
    EXPECT_EQ(extraction_at(45, kBands44k).cutoff_bin, 2u);
    EXPECT_EQ(extraction_at(200, kBands48k).cutoff_bin, 4u);
    EXPECT_EQ(extraction_at(500, kBands32k).cutoff_bin, 12u);
}

TEST(BassExtraction, MovesALowPassShareAndLosesNothing) {
    HybridBlock before(4);
    HybridBlock after(4);
    for (HybridBlock* block : {&before, &after}) {
        // The generator starts afresh for both blocks, so they hold the same noise before the
        // extraction.
        Random random(1);
        for (uint32_t channel = 0; channel < 4; ++channel) block->fill_with_noise(channel, random, 1.0f);
    }
    constexpr uint32_t kSources = 0xFFFFFFF5;  // channels 0 and 2, and all that the block does not have
    TAV_GMX_PVT_bass_extraction_process(&after.view, extraction_at(200, kBands48k).weights.data(), kSources, kLfe);

    for (uint32_t bin = 0; bin < kBins; ++bin) {
        // The share that moves is 1 / (1 + (f / 200)^8): half at 200 Hz, and 1 / 257 an octave
        // higher. Bins from `kSplitBins` on keep everything.
        const double kept = bin < kSplitBins ? 1 - 1 / (1 + std::pow(kBands48k.bin_frequencies[bin] / 200.0, 8)) : 1;
        const auto sum = [&](HybridBlock& b) { return b.at(0, 3, bin).im + b.at(2, 3, bin).im + b.at(3, 3, bin).im; };
        EXPECT_NEAR(after.at(2, 3, bin).re, kept * before.at(2, 3, bin).re, 1e-6);
        // What leaves channels 0 and 2 must arrive in channel 3 with the same sign and weight, so
        // the sum of the three stays the same.
        EXPECT_NEAR(sum(after), sum(before), 1e-6);
    }
    EXPECT_EQ(after.energy(1), before.energy(1));
}

class BassCompressor : public ::testing::Test {
protected:
    // +6 dB up to -60, nothing from -50 to -30, -12 dB from -10.
    static constexpr tav_gmx_mbdrc_band kTuning = {1, -960, 96, -800, -480, -160, -192, 1, 1, 0};

    BassCompressor() { tav_pvt_bass_mbdrc_param_init(&params); }

    // Gives every band the same tuning and runs the update, so that `params.coefs` is ready for
    // `gain_db`. Returns what the configuration reports as changed.
    uint32_t configure(const tav_gmx_mbdrc_band& band) {
        std::array<const tav_gmx_mbdrc_band*, kBassCompressorBands> bands;
        bands.fill(&band);
        const uint32_t changes = tav_pvt_bass_mbdrc_configure(&params, bands.data());
        params.dirty = true;
        tav_pvt_bass_mbdrc_update_control(&params, 32000);
        return changes;
    }

    // The gain of the top bass band after `blocks` of 8 ms at these channel levels.
    double gain_db(const std::vector<double>& levels_db, int blocks = 3) {
        std::array<const tav_gmx_pvt_mbdrc_band_coefs*, kBassCompressorBands> coefs;
        coefs.fill(params.coefs.data());
        // The layout for 32 kHz, the rate that `configure` uses, has 19 bands.
        BandVectorStorage storage(levels_db.size(), 19);
        const auto& [levels, gains] = storage.vectors;
        for (int block = 0; block < blocks; ++block) {
            for (uint32_t channel = 0; channel < levels.channels; ++channel) {
                // The same -26 dB is passed to the process call, so the two cancel and the curve
                // sees the levels as the test states them. Levels and gains are set anew for every
                // block, because processing changes both.
                std::fill_n(levels.rows[channel], kMaxBands, log_gain_from_db(levels_db[channel] - 26));
                std::fill_n(gains.rows[channel], kMaxBands, 0.0f);
            }
            TAV_GMX_PVT_bass_mbdrc_process(&levels, &gains, coefs.data(), &state, log_gain_from_db(-26));
        }
        // Band 8 is the first one that is not compressed. Bands 7 and 8 start equal, so their
        // difference in level afterwards must be the gain itself.
        EXPECT_EQ(gains.rows[0][8], 0.0f);
        EXPECT_NEAR(levels.rows[0][7] - levels.rows[0][8], gains.rows[0][7], 1e-6);
        return 130.0 * gains.rows[0][7];
    }

    tav_gmx_pvt_bass_mbdrc_params params;
    // Kept for the whole test, so a later call to `gain_db` continues from the gain that the last
    // one reached.
    tav_gmx_pvt_bass_mbdrc_state state;
};

TEST_F(BassCompressor, FollowsItsCurveWithTheLowestGainOfTheChannels) {
    // The tuning counts in sixteenths of a decibel: -960 is -60 dB and 96 is 6 dB.
    configure(kTuning);
    // Between the knots the gain is interpolated: -55 dB lies halfway from +6 to 0 and gives 3;
    // -25 dB lies a quarter of the way from 0 to -12 and gives -3.
    for (const auto& [level, gain] : {std::pair{-80, 6}, {-55, 3}, {-40, 0}, {-25, -3}, {0, -12}}) {
        EXPECT_NEAR(gain_db({double(level)}), gain, 0.001) << level;
    }
    // Alone, the channels would get +6 and -6 dB. The lower gain applies, even to the quiet
    // channel.
    EXPECT_NEAR(gain_db({-80, -20}), -6, 0.001);
}

TEST_F(BassCompressor, MovesHalfwayInItsTimesAndHoldsWithoutChannels) {
    tav_gmx_mbdrc_band tuning = kTuning;
    tuning.attack = 4;
    tuning.release = 80;
    tuning.makeup_gain = 16;
    configure(tuning);
    // A block of 8 ms is two attack times of 4 ms, so a quarter of the way to -12 dB remains: -9.
    // The makeup gain of 16 sixteenths adds 1 dB at once, without smoothing.
    EXPECT_NEAR(gain_db({0}, 1), -9 + 1, 0.01);
    // 100 blocks without a channel would be enough for a full release, but they must leave the
    // gain at -9 dB.
    gain_db({}, 100);
    // Ten blocks are one release time of 80 ms, which halves -9 to -4.5 dB.
    EXPECT_NEAR(gain_db({-40}, 10), -4.5 + 1, 0.01);
}

TEST_F(BassCompressor, ClampsItsTuningAndIgnoresLevelsOutOfOrder) {
    // -1000 lies above the next level, -1200, so the whole tuning is refused and nothing counts as
    // changed.
    EXPECT_EQ(configure({1, -1000, 0, -1200, 0, 0, 0, 5, 5, 0}), 0u);
    // Values out of range are limited rather than refused: a gain of 1000 becomes 480, which is 30
    // dB, and a release of 5000 becomes 1000.
    EXPECT_EQ(configure({7, 0, 1000, 0, 0, 100, 0, -3, 5000, 0}), 2 * kBassCompressorBands);
    EXPECT_EQ(params.requested[7].low_gain, 480);
    EXPECT_EQ(params.requested[7].release, 1000);
}

}  // namespace
}  // namespace tav::test
