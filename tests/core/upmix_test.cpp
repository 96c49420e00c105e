/*
 * Checks the choice of upmix on its own and then the sound that comes out of a whole rig. The
 * first tests call choose_upmix directly and compare target, plan and virtualizer flag with a
 * table. The others set an output mode and an upmixer on a rig, run tones, noise or silence
 * through it, and judge the level or the samples of each output channel. Levels are read relative
 * to the input, so 0 dB means that a channel carries it unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "core/chain/upmix_choice.h"
#include "core/rig.h"

namespace tav::test {
namespace {

// Loud, since the plan-driven upmixer counts the faint skirts of a quiet tone as ambience.
constexpr double kLevel = -12;

void set_mode(Rig& rig, tav_gmx_output_mode mode) { tav_gmx_output_mode_set(rig, mode, 0, nullptr); }

// The tests here pair mode 1 with 5.1.2 output and mode 2 with 7.1.4.
void use_matrix_upmixer(Rig& rig, int32_t mode) {
    tav_gmx_ltrt3d_decoder_enable_set(rig, 1);
    tav_gmx_ltrt3d_decoder_mode_set(rig, mode);
}

// A tone in both channels, the left one leading by `degrees`.
Audio stereo_tone(const Rig& rig, double hz, double degrees, size_t blocks = 12) {
    // At 180 degrees the phase is pi, which makes the left channel the inverse of the right.
    return {sine(rig.blocks(blocks), hz, rig.rate(), kLevel, degrees * std::numbers::pi / 180),
            sine(rig.blocks(blocks), hz, rig.rate(), kLevel)};
}

std::vector<double> gains_db(const Audio& output) {
    std::vector<double> gains;
    // The first half is left out so that the onset does not colour the level. The input must have
    // been made at kLevel for the difference to be a gain.
    for (const Signal& channel : output) gains.push_back(rms_db(second_half(channel)) - kLevel);
    return gains;
}

TEST(UpmixChoice, FollowsTheInputAndTheOutputMode) {
    constexpr tav_gmx_process_format kNone = 0;
    // From stereo, 5.1 and 7.1.
    constexpr std::array<std::array<tav_gmx_process_format, 3>, TAV_GMX_OUTPUT_MODE_COUNT> kTargets = {
        {{},
         {},
         {},
         {k5_1, kNone, kNone},
         {k5_1, kNone, kNone},
         {k7_1, k7_1, kNone},
         {k5_1_2, k5_1_2, k5_1_2},
         {k7_1_2, k7_1_2, k7_1_2},
         {k5_1, k5_1, k7_1},
         {k5_1_2, k5_1_2, k7_1_2},
         {k5_1, k5_1, k7_1},
         {k5_1_2, k5_1_2, k5_1_2},
         {k5_1_2, k5_1_2, k5_1_2},
         {k7_1_2, k7_1_2, k7_1_2},
         {k5_1_2, k5_1_2, k5_1_2},
         {k7_1_2, k7_1_2, k7_1_2}}};
    const SurroundDecoder decoder;
    // The rows are found by the numeric value of the output mode, so their order must follow the
    // enum.
    for (uint32_t index = 0; index < kTargets.size(); ++index) {
        const auto mode = static_cast<tav_gmx_output_mode>(index);
        for (size_t i = 0; i < kInputFormats.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "mode " << index << ", input " << i);
            const UpmixChoice choice = choose_upmix(decoder, kInputFormats[i], mode, false);
            // The three columns stand for input formats 1 to 3, and other inputs expect no upmix.
            // For mode 5 and input 2, for example, the entry is kTargets[5][1], which is 7.1.
            ASSERT_EQ(choice.target, i >= 1 && i <= 3 ? kTargets[index][i - 1] : kNone);
            if (choice.mode == nullptr) continue;
            const UpmixChoice for_dialogue = choose_upmix(decoder, kInputFormats[i], mode, true);
            // Compares two truths, so it fails both when stereo gets a separate dialogue plan and
            // when 5.1 or 7.1 does not.
            EXPECT_EQ(for_dialogue.mode == choice.mode, kInputFormats[i] == kStereo);
            for (const auto* plan : {choice.mode->plan, for_dialogue.mode->plan}) {
                EXPECT_EQ(plan->input_channels, channel_count(kInputFormats[i]));
                EXPECT_EQ(plan->output_channels, channel_count(choice.target));
            }
            EXPECT_EQ(choice.feeds_virtualizer, (index >= 8 && index <= 11) || index >= 14);
        }
    }
}

TEST(UpmixChoice, TheMatrixUpmixerDisplacesEveryPlan) {
    SurroundDecoder decoder;
    decoder.ltrt3d_enable.active = true;
    EXPECT_EQ(choose_upmix(decoder, kStereo, TAV_GMX_OUTPUT_STEREO, false).target, k7_1_4);
    // Once the matrix upmixer is on, 5.1 input gets no plan either, and its mode without upmix
    // does not fall back on one.
    EXPECT_EQ(choose_upmix(decoder, k5_1, TAV_GMX_OUTPUT_7_1, false).mode, nullptr);
    decoder.ltrt3d_mode.active = Ltrt3dMode::kNoUpmix;
    EXPECT_EQ(choose_upmix(decoder, kStereo, TAV_GMX_OUTPUT_7_1, false).mode, nullptr);
}

TEST(Upmix, SteersATone) {
    const auto upmixed = [](double degrees, double right_gain, bool spreading = false) {
        Rig rig;
        set_mode(rig, TAV_GMX_OUTPUT_5_1);
        tav_gmx_surround_decoder_center_spreading_enable_set(rig, spreading);
        Audio input = stereo_tone(rig, 1000, degrees);
        // A gain of 0 leaves the tone in the left channel alone. With 1, the phase decides: in
        // step means centre, and opposite means rear.
        input[kRight] = scaled(input[kRight], right_gain);
        return gains_db(rig.run(input));
    };
    const auto left = upmixed(0, 0), centre = upmixed(0, 1), rear = upmixed(180, 1), spread = upmixed(0, 1, true);
    EXPECT_NEAR(left[kLeft], 1, 0.1);
    EXPECT_LT(*std::max_element(left.begin() + 1, left.end()), -50);
    EXPECT_NEAR(centre[kCentre], 4, 0.1);
    EXPECT_NEAR(rear[kLeftSurround], -1.7, 0.1);
    EXPECT_NEAR(rear[kRightSurround], -1.7, 0.1);
    // Spreading shares the centre's power among three channels, and 10 log10(3) is 4.77 dB, so
    // each ends at about -0.77 dB.
    for (const uint32_t channel : {kLeft, kCentre, kRight}) EXPECT_NEAR(spread[channel], 4 - 4.77, 0.1);
}

TEST(Upmix, AmbienceFeedsEveryOutputButTheLfe) {
    for (const auto mode : {TAV_GMX_OUTPUT_5_1, TAV_GMX_OUTPUT_7_1_2, TAV_GMX_OUTPUT_7_1_4}) {
        Rig rig;
        set_mode(rig, mode);
        // The plans in the table above reach 7.1.2 at most, so 7.1.4 needs the matrix upmixer.
        if (mode == TAV_GMX_OUTPUT_7_1_4) use_matrix_upmixer(rig, 2);
        const auto gains = gains_db(rig.run(noise_on_all(kStereo, rig.blocks(12), kLevel)));
        for (uint32_t channel = 0; channel < gains.size(); ++channel) {
            // One comparison checks both sides: the LFE must stay at or below -22 dB and the other
            // channels above it.
            EXPECT_EQ(gains[channel] > -22, channel != kLfe) << mode << ", " << channel << ": " << gains[channel];
        }
    }
}

TEST(Upmix, TheHighBandFollowsThePlanButStaysInFrontOfTheMatrixUpmixer) {
    // A 30 kHz tone needs a rate above 60 kHz.
    Rig rig({.rate = 96000});
    set_mode(rig, TAV_GMX_OUTPUT_5_1_2);
    const auto planned = rig.tone_gains_db(kStereo, kLeft, 30000, kLevel, 8);
    // Linear amplitudes, not decibels. The 0 in fourth place is the LFE.
    constexpr double kFromLeft[] = {0.6035, 0.3389, 0.25, 0, 0.6343, 0.3409, 0.75, 0.25};
    for (uint32_t channel = 0; channel < 8; ++channel) {
        EXPECT_NEAR(amplitude_from_db(planned[channel]), kFromLeft[channel], 0.005);
    }

    use_matrix_upmixer(rig, 1);
    const auto matrixed = rig.tone_gains_db(kStereo, kLeft, 30000, kLevel, 8);
    EXPECT_NEAR(matrixed[kLeft], 0, 0.1);
    EXPECT_LT(*std::max_element(matrixed.begin() + 1, matrixed.end()), -60);
}

TEST(Upmix, TheMatrixUpmixerReadsPlaceFromPhase) {
    for (const auto& [degrees, loudest] : {std::pair{0, kCentre}, {180, kLeftSurround}, {90, 6u}, {-90, kLeft}}) {
        Rig rig;
        set_mode(rig, TAV_GMX_OUTPUT_5_1_2);
        use_matrix_upmixer(rig, 1);
        const auto gains = gains_db(rig.run(stereo_tone(rig, 1000, degrees)));
        // Allows 1 dB below the loudest channel, so a near tie still passes.
        EXPECT_NEAR(gains[loudest], std::ranges::max(gains), 1) << degrees;
        // A phantom centre leaves little in the fronts, but not nothing.
        if (loudest == kCentre) {
            EXPECT_NEAR(gains[kCentre] - gains[kLeft], 15.5, 2.5);
        }
    }
}

TEST(Upmix, ExtractedBassPassesBothUpmixers) {
    const auto lfe_of = [](auto prepare) {
        Rig rig;
        set_mode(rig, TAV_GMX_OUTPUT_5_1_2);
        tav_gmx_bass_extraction_enable_set(rig, 1);
        prepare(rig);
        return rig.run(stereo_tone(rig, 60, 0, 8))[kLfe];
    };
    const Signal plain = lfe_of([](Rig& rig) { tav_gmx_surround_decoder_enable_set(rig, 0); });
    // Rules out an empty LFE, with which the equalities below would hold without proving anything.
    EXPECT_GT(rms_db(second_half(plain)), kLevel - 10);
    // Equality is sample for sample, so an upmixer that delayed the bass differently would fail
    // even at the same level.
    EXPECT_EQ(lfe_of([](Rig&) {}), plain);
    EXPECT_EQ(lfe_of([](Rig& rig) { use_matrix_upmixer(rig, 1); }), plain);
}

TEST(Upmix, ClearLeavesNoTailInEitherUpmixer) {
    for (const bool is_matrix : {false, true}) {
        Rig rig;
        set_mode(rig, TAV_GMX_OUTPUT_5_1_2);
        if (is_matrix) use_matrix_upmixer(rig, 1);
        rig.run(noise_on_all(kStereo, rig.blocks(4), kLevel));
        tav_gmx_clear(rig);
        for (const Signal& channel : rig.run(silence(kStereo, rig.blocks(4)))) EXPECT_EQ(peak(channel), 0) << is_matrix;
    }
}

TEST(Upmix, AnUpmixerThatWasSwitchedOffStartsFromSilence) {
    for (const bool is_matrix : {false, true}) {
        Rig rig;
        set_mode(rig, TAV_GMX_OUTPUT_5_1_2);
        const auto run = [&](bool on, const Audio& input) {
            tav_gmx_surround_decoder_enable_set(rig, on);
            tav_gmx_ltrt3d_decoder_enable_set(rig, on && is_matrix);
            return rig.run(input);
        };
        run(true, noise_on_all(kStereo, rig.blocks(4), kLevel));
        // Six silent blocks let the rest of the chain run dry while the upmixer is off. What
        // sounds after it returns could then only be left over from the noise.
        run(false, silence(kStereo, rig.blocks(6)));
        for (const Signal& channel : run(true, silence(kStereo, rig.blocks(4)))) {
            EXPECT_LT(peak(channel), 1e-9) << is_matrix;
        }
    }
}

}  // namespace
}  // namespace tav::test
