/*
 * Drives the multiband regulator with constant band levels until its gains settle, then compares
 * them with the expected reductions. The fixture's input points at its tuning and at the same
 * level rows that are regulated, so a test changes a field and the next run picks it up. Smoothed
 * gains persist between runs; a test clears the state where an earlier result must not leak into
 * the next. The sibilance detector is tested separately, with a fresh state for each sequence.
 */
#include "dynamics/regulator/regulator.h"

#include <gtest/gtest.h>

#include "support/memory.h"

namespace tav::test {
namespace {

BandArray flat(double db) {
    BandArray levels;
    levels.fill(log_gain_from_db(db));
    return levels;
}

// The range includes the last band. The array is taken by value, so calls can be nested to stack
// several ranges on one base.
BandArray with(BandArray levels, uint32_t first, uint32_t last, double db) {
    std::fill(&levels[first], &levels[last] + 1, log_gain_from_db(db));
    return levels;
}

// Tuned to a knee from -32 to -20 dB in every band, all isolated.
class Regulation : public ::testing::Test {
protected:
    Regulation() {
        tuning.low = flat(-32);
        tuning.high = flat(-20);
        tuning.isolated.fill(1);
        TAV_GMX_PVT_arle_set_mode(state, RegulatorMode::kSpeakerDistortion);
    }

    // Levels are written again and gains zeroed before each block, so what a test reads afterwards
    // comes from the last block alone, while the regulator's own smoothing continues across blocks
    // and runs.
    void run(const std::vector<BandArray>& channels, int blocks) {
        storage.vectors.levels.channels = storage.vectors.gains.channels = channels.size();
        const auto& [levels, gains] = storage.vectors;
        for (int block = 0; block < blocks; ++block) {
            for (uint32_t channel = 0; channel < channels.size(); ++channel) {
                std::ranges::copy(channels[channel], levels.rows[channel]);
                std::fill_n(gains.rows[channel], kMaxBands, 0.0f);
            }
            TAV_GMX_PVT_arle_process(state, &input, &levels, &gains, &meters);
        }
    }

    double gain_db(uint32_t band, uint32_t channel = 0) const {
        // Log gains are in units of 130 dB, so -20 dB is stored as about -0.154.
        return 130.0 * storage.vectors.gains.rows[channel][band];
    }

    Memory memory{TAV_GMX_PVT_arle_query_memory()};
    tav_gmx_pvt_arle_state* state =
        TAV_GMX_PVT_arle_init(regulator_coefs(48000), kBands48k.band_centres.data(), memory.get());
    BandVectorStorage storage{1, 20};
    RegulatorTuning tuning;
    RegulatorMeters meters;
    // Holds pointers to the tuning and storage members, so the fixture must stay in place while
    // the input is in use.
    RegulatorInput input = {.control = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                            .tuning = &tuning,
                            .programme_levels = &storage.vectors.levels,
                            .distortion_slope = log_gain_from_db(0.5)};
};

TEST_F(Regulation, LimitsEachIsolatedBandWithASoftKnee) {
    const BandArray levels = with(with(flat(-33), 5, 5, -20), 9, 9, 0);
    // The loud bands are in the second channel, while the gains are read from the silent first
    // one: without amounts per channel, both channels get the same reduction.
    run({flat(-90), levels}, 800);
    EXPECT_EQ(gain_db(4), 0);
    // A level at the upper knee point is already reduced by 3 dB; band 9, 20 dB above that point,
    // is brought down by the full 20 dB.
    EXPECT_NEAR(gain_db(5), -3, 0.1);
    EXPECT_NEAR(gain_db(9), -20, 0.1);
    // Meters count sixteenths of a decibel: -320 / 16 = -20 dB.
    EXPECT_NEAR(meters.rows[0][9].read(), -320, 2);
    EXPECT_NEAR(meters.band_values[5].read(), -320, 2);

    input.control.overdrive = log_gain_from_db(6);
    input.control.post_gain = log_gain_from_db(2);
    run({flat(-90), levels}, 1000);
    // Overdrive permits 6 dB more and the post gain takes 2 dB back: -20 + 6 - 2 = -16.
    EXPECT_NEAR(gain_db(9), -16, 0.1);
}

TEST_F(Regulation, TimbrePreservationTakesTheQuieterBandsDownToo) {
    tuning.isolated.fill(0);
    tuning.isolated[12] = 1;
    const BandArray levels = with(flat(-40), 0, 3, 0);
    input.control.timbre_preservation = 0.0f;
    run({levels}, 300);
    // Band 4 is itself below the knee. It gets a third of the 20 dB taken from band 3, even with
    // no timbre preservation.
    EXPECT_NEAR(gain_db(4), -20.0 / 3, 0.1);
    EXPECT_EQ(gain_db(15), 0);

    input.control.timbre_preservation = 1.0f;
    run({levels}, 600);
    EXPECT_NEAR(gain_db(1), -20, 0.2);
    EXPECT_LT(gain_db(15), -6);
    // Band 12 is isolated, so it follows the loud bass less than its neighbours do.
    EXPECT_GT(gain_db(12), gain_db(15) + 2);
}

TEST_F(Regulation, WithoutSpeakerDistortionItOnlyRelievesAStressedLimiter) {
    TAV_GMX_PVT_arle_set_mode(state, RegulatorMode::kPeakRelief);
    input.stress = log_gain_from_db(-0.9);
    // The levels are well above the knee, yet in this mode they cause no reduction by themselves,
    // nor does a slight stress of 0.9 dB.
    run({flat(-6)}, 100);
    EXPECT_EQ(gain_db(9), 0);
    input.stress = log_gain_from_db(-6);
    run({flat(-6)}, 50);
    EXPECT_LT(gain_db(9), -3);
    input.stress = 0.0f;
    run({flat(-6)}, 2500);
    EXPECT_GT(gain_db(9), -0.3);
}

TEST_F(Regulation, OnlyAListWithAnEntryPerChannelGivesTheChannelsTheirOwnAmounts) {
    const std::array<float, 3> amounts = {log_gain_from_db(3), log_gain_from_db(9), 0.0f};
    const struct {
        size_t count;
        double left_db;
        double right_db;
    } cases[] = {{0, -20, -20}, {1, -23, -23}, {2, -23, -29}, {3, -23, -23}};
    for (const auto& [count, left_db, right_db] : cases) {
        // Each case must settle from a neutral state, not from the gains of the previous one.
        TAV_GMX_PVT_arle_clear_state(state);
        input.stress_amounts = {amounts.data(), count};
        run({with(flat(-90), 4, 4, 0), flat(-90)}, 500);
        EXPECT_EQ(meters.channels.read(), count == 2 ? 2 : 1);
        EXPECT_NEAR(gain_db(4, 0), left_db, 0.3);
        EXPECT_NEAR(gain_db(4, 1), right_db, 0.3);
    }
}

TEST_F(Regulation, StressLowersTheThresholdsOnlyWhereDistortionIsExposed) {
    const float amount = log_gain_from_db(10);
    input.stress_amounts = {&amount, 1};
    run({flat(0)}, 600);
    // Equally loud bands all around hide the distortion, so the 10 dB amount has no effect here.
    // Alone in band 4 it counts in full: -20 - 10 = -30.
    EXPECT_NEAR(gain_db(4), -20, 0.3);
    input.is_silence = true;
    run({flat(0)}, 1000);
    EXPECT_NEAR(gain_db(4), -27, 0.3);
    input.is_silence = false;
    TAV_GMX_PVT_arle_clear_state(state);
    run({with(flat(-90), 4, 4, 0)}, 1000);
    EXPECT_NEAR(gain_db(4), -30, 0.3);
}

TEST(SibilanceDetector, FiresOnAnEssButNotOnAHitOrASteadyHiss) {
    const auto value_after = [](const BandArray& before, const BandArray& burst, int burst_blocks) {
        tav_gmx_pvt_arle_sibilance state;
        TAV_GMX_PVT_arle_sibilance_init(&state, &regulator_coefs(48000)->sibilance, 20);
        BandVectorStorage storage(1, 20);
        float value = 0.0f;
        // Negative block numbers are a lead-in of 200 blocks, which lets the detector settle on
        // the first spectrum before the burst starts.
        for (int block = -200; block < burst_blocks; ++block) {
            std::ranges::copy(block < 0 ? before : burst, storage.vectors.levels.rows[0]);
            TAV_GMX_PVT_arle_sibilance_calculation(&state, &storage.vectors.levels, &value);
        }
        return value;
    };
    const BandArray vowel = with(flat(-60), 1, 8, -20);
    const BandArray ess = with(flat(-60), 13, 17, -20);
    EXPECT_EQ(value_after(vowel, vowel, 3), 0.0f);
    EXPECT_EQ(value_after(vowel, ess, 3), 1.0f);
    // A hit raises the floor and a wide range of bands together, unlike the narrow high range of
    // the ess.
    EXPECT_EQ(value_after(vowel, with(flat(-30), 8, 19, -20), 3), 0.0f);
    // The same ess held for 1000 blocks counts as steady sound, and the value fades out.
    EXPECT_LT(value_after(vowel, ess, 1000), 0.01f);
}

}  // namespace
}  // namespace tav::test
