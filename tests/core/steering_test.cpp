// The content analysis as a caller sees it, in the metadata.
#include <gtest/gtest.h>

#include "core/rig.h"

namespace tav::test {
namespace {

// Leveller, equalizer, speech, compressor, virtualizer.
using Weights = std::array<double, 5>;

constexpr Weights kWithoutAnalysis = {1, 1, 0, 0, 1};
// Expected where an analysis is present but the steering switched on, if any, does not set it
// going, as with binaural steering on 5.1 input.
constexpr Weights kNeutral = {1, 1, 0, 0, 0.408849};
constexpr RigOptions kBothAnalyses = {.content_analysis = true, .binaural_analysis = true};

// Returns the metadata left by the last run, scaled from 31 fractional bits, so 1 << 30 reads as
// 0.5. The rig keeps its state, so a second call carries on from the first.
Weights weights_after(Rig& rig, const Audio& input, tav_gmx_process_format format = kStereo) {
    rig.run(input, format);
    const auto [leveler, equalizer, speech, compressor, virtualizer] = rig.last_metadata;
    return {leveler * 0x1p-31, equalizer * 0x1p-31, speech * 0x1p-31, compressor * 0x1p-31, virtualizer * 0x1p-31};
}

void expect_near(const Weights& actual, const Weights& expected, double tolerance = 1e-7) {
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "weight " << i;
}

TEST(Steering, AnalysisRunsOnlyWhenPresentAndWanted) {
    // After one block the equalizer's weight has only begun to rise.
    constexpr Weights kStarted = {1, 0.003, 0, 0.001, 0.404};
    struct Case {
        bool content_analysis;
        bool binaural_analysis;
        int32_t (*enable)(tav_gmx_instance*, int32_t);
        tav_gmx_process_format format;
        Weights weights;
    };
    const Case cases[] = {
        {false, false, tav_gmx_mi2ieq_steering_enable_set, kStereo, kWithoutAnalysis},
        {true, true, nullptr, kStereo, kNeutral},
        {false, true, tav_gmx_mi2ieq_steering_enable_set, kStereo, kNeutral},
        {true, false, tav_gmx_mi2ieq_steering_enable_set, kStereo, kStarted},
        {true, false, tav_gmx_mi2zv_leveler_steering_enable_set, kMono, kStarted},
        {true, false, tav_gmx_mi2dialog_enhancer_steering_enable_set, k5_1, kStarted},
        {true, false, tav_gmx_mi2surround_compressor_steering_enable_set, kStereo, kStarted},
        {true, false, tav_gmx_mi2adaptive_virtualizer_steering_enable_set, kStereo, kStarted},
        {false, true, tav_gmx_mi2virtualizer_binaural_steering_enable_set, kStereo, {1, 1, 0, 0, 1}},
        {true, true, tav_gmx_mi2virtualizer_binaural_steering_enable_set, k5_1, kNeutral},
        {true, false, tav_gmx_mi2virtualizer_binaural_steering_enable_set, kStereo, kNeutral},
    };
    for (const Case& c : cases) {
        // The row's index, which works because c refers into the array and is not a copy.
        SCOPED_TRACE(&c - cases);
        Rig rig({.content_analysis = c.content_analysis, .binaural_analysis = c.binaural_analysis});
        // The value 5 rather than 1 checks that a setter takes other nonzero values as on.
        if (c.enable != nullptr) c.enable(rig, 5);
        // The tolerance is widened because kStarted is rounded to three decimals.
        expect_near(weights_after(rig, noise_on_all(c.format, rig.blocks(1), -20), c.format), c.weights, 1e-3);
    }
}

TEST(Steering, CallersMetadataHoldsTheAnalysisStill) {
    Rig interrupted(kBothAnalyses);
    Rig plain(kBothAnalyses);
    const Audio quiet = silence(kStereo, plain.blocks(4));
    for (Rig* rig : {&interrupted, &plain}) tav_gmx_mi2ieq_steering_enable_set(*rig, 1);

    // Bits 30 down to 27 give 0.5, 0.25, 0.125 and 0.0625, a different weight in each place, so
    // swapped fields would show.
    interrupted.metadata = tav_gmx_mi_metadata{1 << 30, 1 << 29, 1 << 28, 1 << 27, 0};
    expect_near(weights_after(interrupted, quiet), {0.5, 0.25, 0.125, 0.0625, 0});
    interrupted.metadata.reset();
    // By now the interrupted rig has heard eight silent blocks and the plain one four. Exact
    // equality means that the four under the caller's metadata did not advance the analysis.
    EXPECT_EQ(weights_after(interrupted, quiet), weights_after(plain, quiet));
}

TEST(Steering, DialogueAmountTakesTheOpeningGuessAway) {
    Rig rig(kBothAnalyses);
    tav_gmx_mi2ieq_steering_enable_set(rig, 1);
    tav_gmx_de_amount_set(rig, 9);
    // Index 1 is the equalizer, whose weight silence otherwise raises at first, to 0.702 in the
    // long test below.
    EXPECT_EQ(weights_after(rig, silence(kStereo, rig.blocks(4)))[1], 0);
}

TEST(Steering, ClearReplaysTheAnalysis) {
    Rig rig(kBothAnalyses);
    tav_gmx_mi2ieq_steering_enable_set(rig, 1);
    tav_gmx_mi2virtualizer_binaural_steering_enable_set(rig, 1);
    const Audio input = noise_on_all(kStereo, rig.blocks(26), -20);
    const Weights first = weights_after(rig, input);
    tav_gmx_clear(rig);
    // The steerings are not enabled again after the clear, so it must drop the analysis state yet
    // keep the settings for the weights to match exactly.
    EXPECT_EQ(weights_after(rig, input), first);
}

TEST(SteeringLong, SilenceOpensAsMusicAndEndsAsNothing) {
    for (const int32_t rate : {48000, 32000, 88200}) {
        SCOPED_TRACE(rate);
        Rig rig({.rate = rate, .content_analysis = true});
        tav_gmx_mi2ieq_steering_enable_set(rig, 1);
        const Audio opening = silence(kStereo, rig.seconds(5.119));
        expect_near(weights_after(rig, opening), {1, 0.702, 0, 0.881, 0.006}, 0.005);
        if (rate != 48000) continue;
        // This run continues the first and brings the silence to 29.999 seconds, by when the
        // opening guess has faded. The clear must then bring that guess back.
        expect_near(weights_after(rig, silence(kStereo, rig.seconds(24.88))), {1, 0, 0, 0, 1}, 0.001);
        tav_gmx_clear(rig);
        expect_near(weights_after(rig, opening), {1, 0.702, 0, 0.881, 0.006}, 0.005);
    }
}

}  // namespace
}  // namespace tav::test
