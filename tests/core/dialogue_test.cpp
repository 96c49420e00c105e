// The dialogue enhancer, the surround boost and the band modulation gain as a caller hears them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/rig.h"

namespace tav::test {
namespace {

using Gains = std::array<tav_gmx_db16, TAV_GMX_MAX_BANDS>;

// Plays noise bursts, tones and pulses through the core and judges the dialogue enhancer, the
// surround boost and the band modulation by output levels and by the gains that the visualizer
// shows. Most comparisons run two rigs that differ in one setting or in their past, so that
// whatever they share cancels out. Speech and music confidences reach the core as metadata set on
// the rig before a run. Levels are taken late, once the slow estimates have settled. This constant
// is full confidence.
constexpr int32_t kOne = INT32_MAX;
// Length of a burst, and of the pause before it, in blocks.
constexpr size_t kSyllableBlocks = 24;

void switch_leveler_on(Rig& rig) {
    tav_gmx_volume_leveler_enable_set(rig, 1);
    tav_gmx_volume_leveler_compressor_enable_set(rig, 1);
}

// Without a speech confidence the steering stays untouched and the enhancer judges the sound by
// itself. With one, the third metadata field carries it, from 0 to kOne.
void enhance(Rig& rig, int32_t amount, int32_t ducking = 0, std::optional<int32_t> speech_confidence = {}) {
    open_bare(rig);
    // A switch value of 7 counts as on, just as the 1 used elsewhere.
    tav_gmx_de_enable_set(rig, 7);
    tav_gmx_de_amount_set(rig, amount);
    tav_gmx_de_ducking_set(rig, ducking);
    if (!speech_confidence) return;
    tav_gmx_mi2dialog_enhancer_steering_enable_set(rig, 1);
    rig.metadata = {kOne, kOne, *speech_confidence, 0, kOne};
}

// Gains in sixteenths of a dB as the visualizer holds them after the last run; the other outputs
// are not asked for.
Gains shown_gains(Rig& rig) {
    Gains gains{};
    tav_gmx_vis_bands_get(rig, nullptr, nullptr, gains.data(), nullptr);
    return gains;
}

// Bursts of noise after pauses as long, which are 50 dB down.
Signal syllables(const Rig& rig, size_t count, double rms_db) {
    // Each round is a pause and then a burst of this many samples, so the signal is 2 * count *
    // length long. Samples 0 to length - 1 are scaled by 0.003, and the next length samples pass
    // as they are. The fixed seed gives two rigs the same signal.
    const size_t length = rig.blocks(kSyllableBlocks);
    Signal signal = pink_noise(2 * count * length, rms_db, 1);
    for (size_t i = 0; i < signal.size(); ++i) signal[i] *= i / length % 2 == 0 ? 0.003f : 1.0f;
    return signal;
}

// Averages over pauses and bursts of the second half alone, which leaves the first half for
// settling.
double late_level_db(const Signal& signal) { return rms_db(second_half(signal)); }

TEST(CoreDialogueLong, SteeredBoostNeedsSpeechAndStaysWithinTheAmount) {
    for (const int32_t rate : {32000, 48000, 88200}) {
        for (const int32_t amount : {2, 8, 16}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, amount " << amount);
            // Both have the enhancer on with the same amount and differ in the speech confidence,
            // so the difference of their levels is the steered boost.
            Rig sure({.rate = rate}), doubtful({.rate = rate});
            enhance(sure, amount, 0, kOne);
            enhance(doubtful, amount, 0, 0);
            const Audio input(2, syllables(sure, 8, -30));
            const double boost = late_level_db(sure.run(input)[0]) - late_level_db(doubtful.run(input)[0]);
            // 0.75 dB for each step of the amount: 2 gives 1.5 dB and 8 gives 6 dB. At 16 the
            // product is 12 dB, but 9 is expected, with a wider tolerance.
            EXPECT_NEAR(boost, std::min(0.75 * amount, 9.0), amount < 16 ? 0.3 : 2);
            const Gains gains = shown_gains(sure);
            EXPECT_GT(*std::min_element(gains.begin(), gains.begin() + 19), 0);
            // 12 sixteenths are the same 0.75 dB per step, here as a ceiling for each band: 96, or
            // 6 dB, for an amount of 8.
            EXPECT_LE(std::ranges::max(gains), 12 * amount);
            EXPECT_EQ(shown_gains(doubtful), Gains{});
        }
    }
}

TEST(CoreDialogueLong, UnsteeredBoostGrowsWithTheAmount) {
    double previous = 0;
    for (const int32_t amount : {0, 1, 6, 11, 16}) {
        Rig rig;
        enhance(rig, amount);
        const Audio input(2, syllables(rig, 10, -40));
        const double boost = late_level_db(rig.run(input)[0]) - late_level_db(input[0]);
        if (amount == 0) {
            EXPECT_NEAR(boost, 0, 0.05);
            EXPECT_EQ(shown_gains(rig), Gains{});
        } else {
            // Each amount must add at least 0.3 dB to the one before, so the order of the list
            // matters.
            EXPECT_GT(boost, previous + 0.3) << amount;
        }
        previous = boost;
    }
}

TEST(CoreDialogueLong, DuckingLowersAllButTheCentre) {
    const auto levels = [](int32_t ducking) {
        Rig rig;
        enhance(rig, 4, ducking, kOne);
        tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_5_1, 0, nullptr);
        // As long as the 30 pauses and bursts that replace the centre below, since the channels of
        // one input need the same length.
        Audio input = noise_on_all(k5_1, rig.blocks(2 * 30 * kSyllableBlocks), -25);
        input[kCentre] = syllables(rig, 30, -35);
        const Audio output = rig.run(input, k5_1);
        return std::array{late_level_db(output[kCentre]), late_level_db(output[kLeft]),
                          late_level_db(output[kLeftSurround])};
    };
    const auto plain = levels(0), ducked = levels(16);
    // The centre carries the dialogue and must come out as without ducking, while front and
    // surround channels fall by more than half a dB.
    EXPECT_NEAR(ducked[0], plain[0], 0.01);
    EXPECT_LT(ducked[1], plain[1] - 0.5);
    EXPECT_LT(ducked[2], plain[2] - 0.5);
}

TEST(CoreDialogueLong, TheLevellerLeavesASteeredBoostEarlyOrLate) {
    for (const bool is_late : {false, true}) {
        const auto level = [&](int32_t amount) {
            Rig rig;
            enhance(rig, amount, 0, kOne);
            tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_HEADPHONE, 0, nullptr);
            tav_gmx_mi2adaptive_virtualizer_steering_enable_set(rig, is_late);
            tav_gmx_volume_leveler_enable_set(rig, 1);
            tav_gmx_volume_leveler_compressor_enable_set(rig, 1);
            tav_gmx_volume_leveler_amount_set(rig, 10);
            return late_level_db(rig.run(Audio(2, syllables(rig, 20, -40)))[0]);
        };
        // 8 steps of 0.75 dB are 6 dB. A leveller that took the boost for programme level would
        // pull part of it back, and the difference would shrink.
        EXPECT_NEAR(level(8) - level(0), 6, 1) << is_late;
    }
}

TEST(CoreDialogue, SwitchingOffOrClearingForgetsThePast) {
    for (const auto enable : {tav_gmx_de_enable_set, tav_gmx_rs_enable_set}) {
        for (const bool by_clear : {false, true}) {
            Rig used, fresh;
            for (Rig* rig : {&used, &fresh}) {
                // Both amounts are set whichever stage is under test, so that the two rigs differ
                // in nothing but their past.
                tav_gmx_de_amount_set(*rig, 16);
                tav_gmx_rs_amount_set(*rig, 16);
            }
            const Audio past = noise_on_all(kStereo, used.blocks(10), -20);
            const Audio gap = silence(kStereo, used.blocks(8));
            enable(used, 1);
            used.run(past);
            if (by_clear) {
                tav_gmx_clear(used);
            } else {
                enable(used, 0);
                // The gap lets the switch-off take effect and the tail of the loud past run out,
                // before the stage comes back on.
                used.run(gap);
            }
            enable(used, 1);
            enable(fresh, 1);
            // Faint noise with a late click: a level remembered from the past noise at -20 dB
            // would steer the gains differently from those of the fresh rig.
            Audio input = noise_on_all(kStereo, used.blocks(40), -75);
            input[0] = input[1] = mixed(input[0], impulse(input[0].size(), used.blocks(34), 0.1f));
            // No delay to allow for, since both outputs come through the same chain.
            EXPECT_LT(residual_db(used.run(input)[0], fresh.run(input)[0], 0), -100) << by_clear;
        }
    }
}

// The enhancer judges levels by the leveller's last gain, which must not outlive the leveller.
TEST(CoreDialogueLong, BoostsAsOnAFreshCoreOnceTheLevellerIsOff) {
    // A quiet and a loud past push the leveller's gain in opposite directions, so a leftover of
    // either sign would show.
    for (const double past_db : {-50, -10}) {
        Rig used, fresh;
        enhance(used, 16);
        enhance(fresh, 16);
        tav_gmx_de_enable_set(used, 0);
        switch_leveler_on(used);
        tav_gmx_volume_leveler_amount_set(used, 10);
        used.run(Audio(2, white_noise(used.seconds(10), past_db, 2)));
        tav_gmx_volume_leveler_enable_set(used, 0);
        used.run(silence(kStereo, used.blocks(2)));  // so that no tail of the past reaches the enhancer
        tav_gmx_de_enable_set(used, 1);

        const Audio input(2, syllables(used, 8, -30));
        const double boost_db = late_level_db(fresh.run(input)[0]) - late_level_db(input[0]);
        // Guards the comparison below, which two rigs without a boost would pass as well.
        ASSERT_GT(boost_db, 3);
        EXPECT_NEAR(late_level_db(used.run(input)[0]) - late_level_db(input[0]), boost_db, 0.05) << past_db;
    }
}

TEST(CoreSurroundBoost, FadesOutWithTheSurroundLevelAndWithMusic) {
    // The gain is in sixteenths of a dB: 96 is the full 6 dB shown although 200 is asked for, and
    // 48 is half of it. Plain 5.1 output gets none. With steering the music confidence of 3/4
    // leaves a quarter, 96 / 4 = 24.
    struct Case {
        double weighted_db;
        int32_t gain;
        uint32_t mode = TAV_GMX_OUTPUT_HEADPHONE;
        bool is_steered = false;
    };
    constexpr size_t kBand = 11;
    // The centre of a filterbank band; between two, the low-delay bank reads 1 dB more.
    constexpr double kHz = 2812.5, kWeightDb = 6.16;
    for (const Case c : {Case{-40, 96},
                         {-26, 48},
                         {-15, 0},
                         {-40, 0, TAV_GMX_OUTPUT_5_1},
                         {-40, 24, TAV_GMX_OUTPUT_VIRTUAL_5_1, true}}) {
        Rig rig;
        open_bare(rig);
        tav_gmx_surround_boost_set(rig, 200);
        tav_gmx_surround_decoder_enable_set(rig, 0);
        tav_gmx_output_mode_set(rig, c.mode, 0, nullptr);
        tav_gmx_mi2surround_compressor_steering_enable_set(rig, c.is_steered);
        // Dividing before multiplying keeps the product within 32 bits. Cases without steering
        // carry the same metadata and have to ignore it.
        rig.metadata = {kOne, kOne, 0, kOne / 4 * 3, kOne};
        // The weighting adds 6.16 dB at this frequency, so the tone goes in that much lower:
        // -46.16 dB reads as -40.
        rig.run(on_channel(k5_1, kLeftSurround, sine(rig.blocks(32), kHz, rig.rate(), c.weighted_db - kWeightDb)),
                k5_1);
        EXPECT_NEAR(shown_gains(rig)[kBand], c.gain, 2) << c.weighted_db << " dB, mode " << c.mode;
    }
}

TEST(CoreBandModulationLong, RaisesASwellAndLowersADecay) {
    Rig rig;
    open_bare(rig);
    tav_gmx_rs_enable_set(rig, 1);
    tav_gmx_rs_amount_set(rig, 99);
    const size_t length = rig.seconds(1);
    // A pulse in every block fills all bands, and without ripple.
    Signal signal(2 * length);
    for (size_t i = 0; i < signal.size(); i += rig.block_length()) {
        // The level climbs from -50 dB to its top within the first second and falls back within
        // the next, at 50 dB per second. The cast keeps the division from rounding down to whole
        // seconds.
        signal[i] = 0.2 * amplitude_from_db(-50 * std::abs(static_cast<double>(i) / length - 1));
    }
    const Signal output = rig.run(Audio(2, signal))[0];
    const auto gain_before = [&](size_t end) {
        // The output window ends at `end`, and the input window lies one delay earlier, so both
        // hold the same stretch of the signal.
        const size_t window = rig.blocks(20), start = end - window - rig.delay();
        return rms_db(Samples(output).subspan(start + rig.delay(), window)) -
               rms_db(Samples(signal).subspan(start, window));
    };
    EXPECT_NEAR(gain_before(length), 4, 0.5);
    EXPECT_NEAR(gain_before(2 * length), -11, 0.5);
}

}  // namespace
}  // namespace tav::test
