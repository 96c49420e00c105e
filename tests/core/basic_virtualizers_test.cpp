// The height virtualizer and the per-pair speaker virtualizer, as they are heard through the core.
#include <gtest/gtest.h>

#include "base/const_math.h"
#include "core/rig.h"

namespace tav::test {
namespace {

// The centre of a bin.
constexpr double kToneHz = 1687.5;

// A two-channel rig with both virtualizers in their basic mode and the surround decoder off. Tests
// change single settings on top of that.
struct Basic : Rig {
    explicit Basic(uint32_t mode, int32_t sample_rate = 48000) : Rig({.rate = sample_rate}) {
        tav_gmx_output_mode_set(*this, mode, 2, nullptr);
        tav_gmx_surround_decoder_enable_set(*this, 0);
        tav_gmx_headphone_virtualizer_mode_set(*this, TAV_GMX_VIRTUALIZER_BASIC);
        tav_gmx_speaker_virtualizer_mode_set(*this, TAV_GMX_VIRTUALIZER_BASIC);
    }

    // From the left channel of a pair to the right one, relative to what stays.
    double cross_feed_db(tav_gmx_process_format format, uint32_t left, double hz = kToneHz) {
        // Measurements on one rig follow each other, so the tail of the last one is cleared first.
        tav_gmx_clear(*this);
        const auto gains = tone_gains_db(format, left, hz);
        // 0 dB means that both outputs are equally loud, and a value near -100 dB that nothing
        // crosses over.
        return gains[left + 1] - gains[left];
    }
};

// Stereo in and out, on the front pair alone.
struct SteeredStereo : Basic {
    SteeredStereo(uint32_t mode, int32_t amount) : Basic(mode) {
        // The first four entries pass left to left and right to right. The remaining entries are
        // zero, which keeps the other virtual channels out of the two outputs.
        constexpr int32_t kFrontsOnly[2 * kMaxChannels] = {16384, 0, 0, 16384};
        if (mode != TAV_GMX_OUTPUT_HEADPHONE) tav_gmx_output_mode_set(*this, mode, 2, kFrontsOnly);
        tav_gmx_ltrt3d_decoder_enable_set(*this, 1);
        tav_gmx_ltrt3d_decoder_mode_set(*this, 0);
        tav_gmx_mi2adaptive_virtualizer_steering_enable_set(*this, 1);
        // The amount is the last field of the metadata; the tests run it from 0 to INT32_MAX.
        metadata = tav_gmx_mi_metadata{0, 0, 0, 0, amount};
    }
};

// In the same order as the pairs in the first test below, which walks both lists with one index.
constexpr std::array kAngleSetters = {
    tav_gmx_virtualizer_front_speaker_angle_set, tav_gmx_virtualizer_surround_speaker_angle_set,
    tav_gmx_virtualizer_rear_surround_speaker_angle_set, tav_gmx_virtualizer_height_speaker_angle_set,
    tav_gmx_virtualizer_rear_height_speaker_angle_set};

TEST(PairSpeakers, EachPairIsWidenedToItsAngleUnlessItsOwnIsZero) {
    Basic small(TAV_GMX_OUTPUT_VIRTUAL_5_1_2);
    const double to_30 = small.cross_feed_db(k5_1_2, kLeft);
    const double to_90 = small.cross_feed_db(k5_1_2, kLeftSurround);
    // Measures each virtual angle once on the small layout and uses the results as references for
    // the large one.
    EXPECT_NEAR(to_30, 0, 1);
    EXPECT_NEAR(to_90, -5.8, 1);
    // Channel 6 is the left top of 5.1.2, which is expected to land at the same angle as the
    // surrounds.
    EXPECT_NEAR(small.cross_feed_db(k5_1_2, 6), to_90, 0.01);

    Basic large(TAV_GMX_OUTPUT_VIRTUAL_7_1_4);
    const double to_60 = large.cross_feed_db(k7_1_4, kLeftSurround);
    // The middle angle has no level of its own to meet; it only has to differ from both neighbours
    // by more than half a decibel.
    EXPECT_GT(std::min(std::abs(to_60 - to_30), std::abs(to_60 - to_90)), 0.5);
    const std::pair<uint32_t, double> pairs[] = {{0, to_30}, {4, to_60}, {6, to_90}, {8, to_30}, {10, to_90}};
    for (size_t pair = 0; pair < kAngleSetters.size(); ++pair) {
        const auto [left, expected] = pairs[pair];
        EXPECT_NEAR(large.cross_feed_db(k7_1_4, left), expected, 0.01) << left;
        // Angles are zeroed one at a time, so the pairs still to come must hold their values while
        // the earlier ones are off.
        kAngleSetters[pair](large, 0);
        EXPECT_LT(large.cross_feed_db(k7_1_4, left), -100) << left;
    }
}

TEST(PairSpeakers, WorkOnlyBetweenTheStartBandOrTheExtractedBassAndTheCutoff) {
    Basic rig(TAV_GMX_OUTPUT_VIRTUAL_5_1);
    // The two tones bracket the upper cutoff: 5000 Hz still crosses over and 5600 Hz does not.
    EXPECT_GT(rig.cross_feed_db(k5_1, kLeft, 5000), -20);
    EXPECT_LT(rig.cross_feed_db(k5_1, kLeft, 5600), -100);
    // Taken before bass extraction is turned on. The tone lies below the 500 Hz cutoff set next,
    // so its cross feed must then fall by more than 6 dB.
    const double bass = rig.cross_feed_db(k5_1, kLeft, 375);
    tav_gmx_bass_extraction_cutoff_frequency_set(rig, 500);
    tav_gmx_bass_extraction_enable_set(rig, 1);
    EXPECT_LT(rig.cross_feed_db(k5_1, kLeft, 375), bass - 6);
    // Band 11 is expected to begin above the default tone, which then passes without crossing
    // over.
    tav_gmx_virtualizer_start_band_set(rig, 11);
    EXPECT_LT(rig.cross_feed_db(k5_1, kLeft), -50);
}

TEST(PairSpeakers, WithoutAnglesEveryLayoutIsConvertedAsInThePlainMode) {
    // Each virtual output mode is paired with the plain mode it must equal once all angles are 0.
    const std::pair<uint32_t, uint32_t> modes[] = {{10, 3}, {11, 6}, {14, 12}, {15, 13}};
    for (const auto& [virtual_mode, plain_mode] : modes) {
        Basic virtualized(virtual_mode, 96000);
        Basic plain(plain_mode, 96000);
        for (const auto set_angle : kAngleSetters) set_angle(virtualized, 0);
        for (const tav_gmx_process_format format : std::span(kInputFormats).subspan(2)) {
            tav_gmx_clear(virtualized), tav_gmx_clear(plain);
            const Audio input = noise_on_all(format, plain.blocks(3), -30);
            // The outputs must be identical, not merely close, so any processing left in the path
            // would show.
            EXPECT_TRUE(virtualized.run(input, format) == plain.run(input, format))
                << virtual_mode << " from 0x" << std::hex << format;
        }
    }
}

TEST(PairSpeakers, SteeringNarrowsTheImageBackToTheLoudspeakers) {
    const auto cross_feed_db = [](int32_t amount) {
        return SteeredStereo(TAV_GMX_OUTPUT_VIRTUAL_5_1, amount).cross_feed_db(kStereo, kLeft);
    };
    // The full amount keeps the whole width, half of it lies in between, and 0 leaves practically
    // no cross feed.
    EXPECT_NEAR(cross_feed_db(INT32_MAX), 0, 1);
    EXPECT_NEAR(cross_feed_db(INT32_MAX / 2), -12, 5);
    EXPECT_LT(cross_feed_db(0), -60);
}

TEST(HeightHeadphones, ASideChannelIsEarlierAndLouderInItsOwnEar) {
    Basic rig(TAV_GMX_OUTPUT_HEADPHONE_HEIGHT);
    // The two ears differ mainly in time at low frequencies and mainly in level at high ones, so
    // each cue gets its own set of tones.
    Signal low(rig.blocks(12));
    Signal high = low;
    for (double hz = 150; hz < 1500; hz += 130) low = mixed(low, sine(low.size(), hz, 48000, -40, hz));
    for (double hz = 2000; hz <= 6000; hz += 250) high = mixed(high, sine(high.size(), hz, 48000, -42, hz));
    const Audio early = rig.run(on_channel(k7_1, kLeftSurround, low), k7_1);
    // At 48 kHz, 48 samples are a millisecond, so 0.7 ms is about 34 samples. Only the second half
    // is compared, which leaves out the onset.
    EXPECT_NEAR(delay_of(second_half(early[kRight]), second_half(early[kLeft]), 60) / 48.0, 0.7, 0.1);
    tav_gmx_clear(rig);
    const Audio loud = rig.run(on_channel(k7_1, kLeftSurround, high), k7_1);
    EXPECT_GT(rms_db(second_half(loud[kLeft])) - rms_db(second_half(loud[kRight])), 8);
}

TEST(HeightHeadphones, TheLfeAndTheHighBandKeepTheirLevels) {
    Basic rig(TAV_GMX_OUTPUT_HEADPHONE, 96000);
    for (const double gain_db : rig.tone_gains_db(k5_1_2, kLfe, 50, -30, 32)) EXPECT_NEAR(gain_db, -4.5, 0.2);
    Basic plain(TAV_GMX_OUTPUT_STEREO, 96000);
    // A 30 kHz tone exists only at the 96 kHz rate. Subtracting the plain stereo rig at that rate
    // leaves what the virtualizer itself does to the level.
    EXPECT_NEAR(rig.tone_gains_db(k5_1, kLeft, 30000)[kLeft] - plain.tone_gains_db(k5_1, kLeft, 30000)[kLeft], -22.8,
                0.1);
}

TEST(HeightHeadphones, SteeringTrimsTheVirtualizedPairByOneDecibel) {
    const auto gain_db = [](bool is_steered) {
        SteeredStereo rig(TAV_GMX_OUTPUT_HEADPHONE, INT32_MAX);
        // Overrides what the constructor turned on, so the two rigs differ in the steering alone.
        tav_gmx_mi2adaptive_virtualizer_steering_enable_set(rig, is_steered);
        return rig.tone_gains_db(kStereo, kLeft, kToneHz)[kLeft];
    };
    EXPECT_NEAR(gain_db(true) - gain_db(false), -1, 0.02);
}

TEST(HeightHeadphonesLong, TheBassOfTheRoomTakesItsTimeToDecayAtEveryRate) {
    for (const int32_t rate : {32000, 44100, 48000, 96000}) {
        Basic rig(TAV_GMX_OUTPUT_HEADPHONE, rate);
        tav_gmx_headphone_virtualizer_steerer_source_distance_set(rig, 64);
        // 0.8 s is long enough for the later level window, which ends at 0.75 s.
        Signal burst(rig.seconds(0.8));
        const auto length = static_cast<size_t>(rate / 30);
        for (size_t i = 0; i < length; ++i) {
            // Two sine periods in a thirtieth of a second make a 60 Hz burst. The raised cosine is
            // zero at both ends, so the burst starts and stops without a click.
            const double turns = static_cast<double>(i) / length;
            burst[i] = 0.05 * const_math::sin_turns(2 * turns) * (1 - const_math::cos_turns(turns));
        }
        const Signal tail = rig.run(on_channel(k5_1, kCentre, burst), k5_1)[kLeft];
        const auto level_db = [&](double start) { return rms_db(Samples(tail).subspan(start * rate, rate / 4)); };
        // The windows start 0.4 s apart, so 60 * 0.4 divided by the drop in dB is the time for a
        // 60 dB decay. A drop of about 56 dB gives the expected 0.43 s, with a tenth of that as
        // tolerance.
        EXPECT_NEAR(60 * 0.4 / (level_db(0.1) - level_db(0.5)), 0.43, 0.043) << rate;
    }
}

TEST(BasicVirtualizersLong, WhatTheLevellerTakesForNoiseIsVirtualizedLess) {
    for (const uint32_t mode : {TAV_GMX_OUTPUT_HEADPHONE, TAV_GMX_OUTPUT_VIRTUAL_5_1}) {
        const auto cross_feed_db = [&](bool steers_leveler) {
            SteeredStereo rig(mode, INT32_MAX);
            // Headphone steering would move the leveller behind the virtualizer.
            tav_gmx_mi2adaptive_virtualizer_steering_enable_set(rig, mode != TAV_GMX_OUTPUT_HEADPHONE);
            tav_gmx_volume_leveler_enable_set(rig, 1);
            tav_gmx_mi2zv_leveler_steering_enable_set(rig, steers_leveler);
            // The noise is quiet and steady, which is what the leveller should take for noise.
            // Judging the second half gives it 1.5 s to settle.
            const Audio out = rig.run(on_channel(kStereo, kLeft, pink_noise(rig.seconds(3), -70, 1)));
            return rms_db(second_half(out[kRight])) - rms_db(second_half(out[kLeft]));
        };
        EXPECT_LT(cross_feed_db(true), cross_feed_db(false) - 3) << mode;
    }
}

TEST(BasicVirtualizers, KeepNothingAcrossAClearOrAnotherMode) {
    for (const uint32_t mode : {TAV_GMX_OUTPUT_HEADPHONE, TAV_GMX_OUTPUT_VIRTUAL_5_1}) {
        Basic rig(mode);
        const Signal noise = white_noise(rig.blocks(4), -30, 1);
        Audio narrow = on_channel(k5_1, kLeft, noise);
        // With the same noise on both sides, a trace of the left-only run that follows would upset
        // the balance.
        narrow[kRight] = noise;
        const Audio fresh = Basic(mode).run(narrow, k5_1);
        rig.run(on_channel(k5_1, kLeft, noise), k5_1);
        tav_gmx_clear(rig);
        // A clear must restore the state of a new rig bit for bit.
        EXPECT_TRUE(same_bits(rig.run(narrow, k5_1), fresh)) << mode;

        rig.run(on_channel(k5_1, kLeft, noise), k5_1);
        tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_STEREO, 2, nullptr);
        // Silence runs through the plain mode before the virtualizer returns, so the left-only
        // noise should survive only if the virtualizer kept it.
        rig.run(silence(k5_1, rig.blocks(6)), k5_1);
        tav_gmx_output_mode_set(rig, mode, 2, nullptr);
        // After a change of mode the match is judged by the residual, not bit by bit.
        EXPECT_LT(residual_db(rig.run(narrow, k5_1)[kLeft], fresh[kLeft], 0), -100) << mode;
    }
}

}  // namespace
}  // namespace tav::test
