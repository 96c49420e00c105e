// What a listener gets from the core in the plain output modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/rig.h"
#include "spatial/downmixer.h"
#include "support/hybrid_block.h"

namespace tav::test {
namespace {

// Without the device's stages, the gains and delays measured here are those of the core's plain
// chain.
constexpr int32_t kPlain = TAV_GMX_VARIANT_NO_DEVICE_PROCESSING;

// What the fixed gains of the chain multiply to.
constexpr double kThroughGain = 1.0005;

TEST(CoreSound, IsAPureDelayByDefault) {
    for (const int32_t rate : kRates) {
        for (const bool low_latency : {true, false}) {
            // Above 48 kHz the rig expects the same delay with and without low latency, so the
            // second run would add nothing.
            if (!low_latency && rate > 48000) continue;
            Rig rig({.rate = rate, .low_latency = low_latency, .variant = kPlain});
            const Audio in = noise_on_all(kStereo, rig.blocks(12), -20);
            const Audio out = rig.run(in);
            for (const uint32_t channel : {kLeft, kRight}) {
                // The exact through gain matters at this limit, because leaving out the 0.0005
                // would alone give an error of about -66 dB.
                EXPECT_LT(residual_db(out.at(channel), in[channel], rig.delay(), kThroughGain), -65) << rate;
            }
        }
    }
}

TEST(CoreSound, KeepsUltrasoundAndTurnsItWithTheVolume) {
    Rig rig({.rate = 96000, .variant = kPlain});
    for (const int32_t gain : {0, -96, 96}) {
        tav_gmx_system_gain_set(rig, gain);
        // Gains are in sixteenths of a decibel, so 96 means 6 dB. A tone at 30 kHz must follow the
        // volume just as the audible range does.
        EXPECT_NEAR(rig.tone_gains_db(kStereo, kLeft, 30000)[kLeft], gain / 16.0, 0.02);
    }
}

TEST(CoreSound, DoesNotDependOnTheBufferLengthOrOnAudioBeforeAClear) {
    for (const RigOptions& options : {RigOptions{}, RigOptions{.low_latency = false}, RigOptions{.rate = 88200}}) {
        Rig whole(options);
        Rig single(options);
        // One rig gets as many blocks per call as allowed and the other a single one, so state
        // that is carried wrongly from call to call would change the bits.
        single.blocks_per_call = 1;
        const Audio in = noise_on_all(k5_1, whole.blocks(8), -30);
        const Audio expected = whole.run(in, k5_1);
        EXPECT_TRUE(same_bits(single.run(in, k5_1), expected));
        // The replay after the clear must match a first run exactly, so nothing of the earlier
        // audio or of its gains may remain.
        tav_gmx_clear(single);
        EXPECT_TRUE(same_bits(single.run(in, k5_1), expected));
    }
}

TEST(CoreSound, AppliesTheVolumeAndItsBoostButNotTheCallersOwnGains) {
    // The values are in sixteenths of a decibel and some exceed their range: 1000 would be 62.5 dB
    // but counts as 30, and a calibration boost of 320 would be 20 dB but counts as 12. The last
    // three must not change the level at all.
    const struct {
        int32_t (*set)(tav_gmx_instance*, tav_gmx_db16);
        tav_gmx_db16 value;
        double db;
    } cases[] = {{tav_gmx_system_gain_set, -96, -6},       {tav_gmx_system_gain_set, -320, -20},
                 {tav_gmx_system_gain_set, 96, 6},         {tav_gmx_system_gain_set, 1000, 30},
                 {tav_gmx_calibration_boost_set, 320, 12}, {tav_gmx_volmax_boost_set, 192, 0},
                 {tav_gmx_pregain_set, -320, 0},           {tav_gmx_postgain_set, -320, 0}};
    for (const auto& [set, value, db] : cases) {
        Rig rig({.variant = kPlain});
        set(rig, value);
        // At -50 dB even the largest boost of 30 dB only reaches -20 dB, which keeps the limiter
        // out of the measurement.
        EXPECT_NEAR(rig.tone_gains_db(kStereo, kRight, 1000, -50)[kRight], db, 0.02) << value;
    }
}

TEST(CoreSound, NeverExceedsTheCeiling) {
    for (const int32_t rate : kRates) {
        // The setting counts in steps of 1/256, so 128 asks for half of full scale. The ceilings
        // lie just below 1 and 0.5.
        for (const auto& [setting, ceiling] : {std::pair{256, 0.99987}, std::pair{128, 0.49994}}) {
            Rig rig({.rate = rate, .variant = kPlain});
            tav_gmx_peak_limiter_peak_set(rig, setting);
            Signal bursts = scaled(uniform_noise(rig.blocks(16), 1), 4);
            // Samples 333 to 665 of every 999 are loud and the others 40 dB lower. As 333 does not
            // divide a block, the bursts begin at ever different places within one.
            for (size_t i = 0; i < bursts.size(); ++i) bursts[i] *= i / 333 % 3 == 1 ? 1.0f : 0.01f;
            const double highest = peak(rig.run(on_channel(kStereo, kRight, bursts))[kRight]);
            EXPECT_LE(highest, ceiling) << rate;
            // The peak must also come close to the ceiling, or a limiter that simply turned
            // everything far down would pass.
            EXPECT_GT(highest, 0.9 * ceiling) << rate;
        }
    }
}

TEST(CoreSound, AnOverdrivenSineStaysASine) {
    for (const double hz : {100.0, 1000.0}) {
        Rig rig({.variant = kPlain});
        // An RMS level of 9 dB is about 12 dB more than a full-scale sine has, so the limiter has
        // to work all the time.
        const Signal out = rig.run(on_channel(kStereo, kLeft, sine(rig.seconds(0.5), hz, rig.rate(), 9)))[kLeft];
        double harmonics = 0;
        for (int order = 2; order <= 15; ++order) {
            // The powers of harmonics 2 to 15 are added up. At 1000 Hz the last one is 15 kHz,
            // still well below half the rate.
            harmonics += std::norm(tone(second_half(out), order * hz, rig.rate()));
        }
        // A sine that peaks at full scale has an RMS level of -3 dB, so the limiter must use the
        // room it has.
        EXPECT_NEAR(tone_db(second_half(out), hz, rig.rate()), -3, 0.3);
        EXPECT_LT(db_from_power(harmonics), -3 - 40) << hz;
    }
}

TEST(CoreSound, HearingProtectionHoldsItsTarget) {
    // The target of -320 / 16 is -20 dB. A tone at -10 dB must come down to it, while one at -26
    // dB is already below and must stay as it is.
    for (const auto& [in_db, out_db] : {std::pair{-10.0, -20.0}, std::pair{-26.0, -26.0}}) {
        Rig rig({.rate = 32000, .variant = kPlain});
        tav_gmx_hearing_protection_enable_set(rig, 1);
        tav_gmx_hearing_protection_rms_attenuation_target_set(rig, -320);
        tav_gmx_hearing_protection_rms_averaging_time_win_len_set(rig, 1);
        // At 32 kHz a second is exactly 125 blocks and 1000 periods, so the repeats join without a
        // click.
        const Audio second(2, sine(rig.seconds(1), 1000, rig.rate(), in_db));
        for (int elapsed = 0; elapsed < 3; ++elapsed) rig.run(second);
        EXPECT_NEAR(rms_db(rig.run(second)[kLeft]), out_db, 0.3);
    }
}

TEST(CoreSound, HearingProtectionAimsAtFullScaleUntilGivenATarget) {
    Rig rig({.rate = 32000, .variant = kPlain});
    tav_gmx_hearing_protection_enable_set(rig, 1);
    tav_gmx_hearing_protection_rms_averaging_time_win_len_set(rig, 1);
    tav_gmx_hearing_protection_attenuation_attack_time_set(rig, 200);
    // The overload lies 10 dB above full scale, so protection that aims at 0 dB must pull down by
    // nearly that much. The quiet tone that follows still meets this gain; a result near 0 dB
    // would mean that the protection had not acted.
    rig.run(Audio(2, sine(rig.seconds(1.5), 1000, rig.rate(), 10)));
    // The limiter lets go of the overload within these blocks, while the window still holds most of it.
    EXPECT_NEAR(rig.tone_gains_db(kStereo, kLeft, 1000, -30, 48)[kLeft], -9.5, 1);
}

TEST(CoreSound, TheProcessOptimizerShapesItsChannelOnly) {
    Rig rig({.rate = 96000, .variant = kPlain});
    const std::array hz = {1000, 4000};
    std::array<tav_gmx_db16, 2 * kMaxChannels> gains{};
    // The gains are grouped by channel with one for each band, so this is the second band of the
    // right channel, at -480 / 16 = -30 dB.
    gains[2 * kRight + 1] = -480;
    tav_gmx_process_optimizer_bands_set(rig, hz.size(), hz.data(), gains.data());
    // Bands that are set while the optimizer is off must not be heard yet.
    EXPECT_NEAR(rig.tone_gains_db(kStereo, kRight, 9000)[kRight], 0, 0.02);

    tav_gmx_process_optimizer_enable_set(rig, 1);
    // An empty list must leave the earlier bands in place, as the cut at 9 kHz below shows. The
    // last band also reaches up to 30 kHz.
    tav_gmx_process_optimizer_bands_set(rig, 0, nullptr, nullptr);
    EXPECT_NEAR(rig.tone_gains_db(kStereo, kRight, 300)[kRight], 0, 0.02);
    EXPECT_NEAR(rig.tone_gains_db(kStereo, kRight, 9000)[kRight], -30, 0.02);
    EXPECT_NEAR(rig.tone_gains_db(kStereo, kRight, 30000)[kRight], -30, 0.02);
    EXPECT_NEAR(rig.tone_gains_db(kStereo, kLeft, 9000)[kLeft], 0, 0.02);

    // Frequencies that fall instead of rising end in a flat response. Neither the earlier curve
    // nor the new -30 dB may remain.
    const std::array falling_hz = {500, 400};
    tav_gmx_process_optimizer_bands_set(rig, falling_hz.size(), falling_hz.data(), gains.data());
    EXPECT_NEAR(rig.tone_gains_db(kStereo, kRight, 9000)[kRight], 0, 0.02);
}

TEST(CoreSound, EachPairOfHeightsGetsItsOwnFilter) {
    Rig rig({.variant = kPlain});
    tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_5_1_4, 0, nullptr);
    tav_gmx_height_filter_mode_set(rig, 1);
    tav_gmx_rear_height_filter_mode_set(rig, 2);
    // In 5.1.4 the heights are channels 6 to 9, the front pair first. Channel 5 belongs to the bed
    // and must pass without a filter.
    for (const auto& [channel, db] : {std::pair{5u, 0.0}, {6u, 5.93}, {7u, 5.93}, {8u, 2.97}, {9u, 2.97}}) {
        EXPECT_NEAR(rig.tone_gains_db(k5_1_4, channel, 6937.5)[channel], db, 0.05) << channel;
    }
    EXPECT_NEAR(rig.tone_gains_db(k5_1_4, 6, 1000)[6], 0, 0.05);

    const int32_t hz = 1000;
    std::array<tav_gmx_db16, kMaxChannels> gains{};
    // With a single band the index is the channel itself. The cut of 10 dB adds to the lift of the
    // height filter, which leaves 5.93 - 10 = -4.07 dB.
    gains[6] = -160;
    tav_gmx_process_optimizer_bands_set(rig, 1, &hz, gains.data());
    tav_gmx_process_optimizer_enable_set(rig, 1);
    EXPECT_NEAR(rig.tone_gains_db(k5_1_4, 6, 6937.5)[6], 5.93 - 10, 0.05);
}

TEST(CoreSound, TheLfeKeepsOnlyItsBassAndIsFoldedOnlyOnRequest) {
    Rig rig({.rate = 96000, .variant = kPlain});
    tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_5_1, 0, nullptr);
    // The low tone gets 40 blocks instead of the usual 12, so that the measured half spans more
    // than six of its periods.
    EXPECT_NEAR(rig.tone_gains_db(k5_1, kLfe, 60, -30, 40)[kLfe], 0, 0.2);
    for (const double hz : {2000, 30000}) EXPECT_LT(rig.tone_gains_db(k5_1, kLfe, hz, -30, 24)[kLfe], -60);

    tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_STEREO, 0, nullptr);
    EXPECT_LT(rig.tone_gains_db(k5_1, kLfe, 60)[kLeft], -200);
    // Gains beyond their range are cut off: 40000 would be 2.44 times, or 7.8 dB, but the centre
    // comes out at 3.01 dB, and the negative surround gain gives silence. An LFE gain of 16384,
    // which is one, folds the LFE in 10 dB louder.
    rig.downmix = {.center_gain = 40000, .surround_gain = -5, .cross_surround_gain = 0, .lfe_gain = 16384};
    EXPECT_NEAR(rig.tone_gains_db(k5_1, kLfe, 60, -30, 40)[kLeft], 10, 0.2);
    EXPECT_NEAR(rig.tone_gains_db(k5_1, kCentre, 1000)[kLeft], 3.01, 0.02);
    EXPECT_LT(rig.tone_gains_db(k5_1, kLeftSurround, 1000)[kLeft], -200);
}

// [output][input]
using Matrix = std::vector<std::vector<double>>;

// Runs noise through every channel but the LFE.
void expect_matrix(Rig& rig, tav_gmx_process_format format, const Matrix& matrix) {
    Audio in = noise_on_all(format, rig.blocks(4), -40);
    if (lfe_count(format) > 0) in[kLfe] = Signal(rig.blocks(4));
    // The clear drops old audio but keeps the settings, so the output starts exactly one delay
    // before its input.
    tav_gmx_clear(rig);
    const Audio out = rig.run(in, format);
    ASSERT_EQ(out.size(), matrix.size());
    for (size_t output = 0; output < out.size(); ++output) {
        Signal error(out[output].begin() + rig.delay(), out[output].end());
        for (size_t input = 0; input < in.size(); ++input) {
            const auto gain = static_cast<float>(kThroughGain * matrix[output][input]);
            // Taking each input away at its expected gain leaves only the error. A wrong gain or a
            // channel in the wrong place stays behind, and so does a stray input whose expected
            // gain is 0.
            for (size_t i = 0; gain != 0 && i < error.size(); ++i) error[i] -= gain * in[input][i];
        }
        EXPECT_LT(rms_db(error), -40 - 55) << "output " << output;
    }
}

// What the downmixer makes of each input alone.
Matrix fold(tav_gmx_process_format from, tav_gmx_process_format to, tav_gmx_output_mode mode) {
    HybridBlock block(channel_count(from));
    // Each input carries a one in a bin of its own, so a single pass yields the whole matrix: what
    // an output holds in bin 4 is its gain from input 4.
    for (uint32_t input = 0; input < channel_count(from); ++input) block.at(input, 0, input).re = 1;
    Memory scratch(TAV_GMX_PVT_simple_downmixer_query_scratch(kBins));
    const bool is_matrixed = mode == TAV_GMX_OUTPUT_STEREO_MATRIXED || mode == TAV_GMX_OUTPUT_5_1_MATRIXED;
    TAV_GMX_PVT_simple_downmixer_process(
        &block.view, channel_count(to), 0.3535f, mode == TAV_GMX_OUTPUT_STEREO_MATRIXED ? 0.435f : 0.5f, 0.25f, 0,
        is_matrixed ? kMatrixedDownmix : kPlainDownmix, height_count(from), height_count(to), scratch.get());
    Matrix matrix(channel_count(to));
    for (uint32_t output = 0; output < matrix.size(); ++output) {
        for (uint32_t input = 0; input < kMaxChannels; ++input) matrix[output].push_back(block.at(output, 0, input).re);
    }
    return matrix;
}

// A letter for each loudspeaker, in capitals on the left: Mono, Front, Centre, woofer, the Surrounds of 5.x, the
// Wide and Back pairs of 7.x, and the one pair on Top or the Upper front and upper reaR pairs.
std::string loudspeakers(tav_gmx_process_format format) {
    if (base_layout(format) <= 2) return format == kMono ? "M" : "Ff";
    const uint32_t heights = height_count(format);
    // A letter's position is its channel index, so 5.1.2 gives FfC_SsTt with the left top channel
    // at 6.
    return std::string("FfC_") + (base_layout(format) == 5 ? "Ss" : "WwBb") +
           (heights == 4 ? "UuRr"
            : heights    ? "Tt"
                         : "");
}

Matrix spread(tav_gmx_process_format from, tav_gmx_process_format to) {
    // Each pair reads from input to output, and the spaces keep a search from matching across two
    // pairs. From 7.1 to 5.1.4, for example, W and B both go to S in full, while T is shared
    // between U and R at 0.7071 each when a top pair meets four heights.
    const std::string whole = "SB sb WS ws BS bs";
    const std::string shared = "MF Mf TU TR tu tr";
    Matrix matrix;
    for (const char output : loudspeakers(to)) {
        matrix.emplace_back();
        for (const char input : loudspeakers(from)) {
            const std::string move = {input, output};
            const bool is_whole = input == output || whole.find(move) != std::string::npos;
            matrix.back().push_back(is_whole ? 1 : shared.find(move) != std::string::npos ? 0.7071 : 0);
        }
    }
    return matrix;
}

using CoreLayouts = ::testing::TestWithParam<int32_t>;

TEST_P(CoreLayouts, EveryInputReachesEveryPlainMode) {
    const std::pair<tav_gmx_output_mode, tav_gmx_process_format> modes[] = {
        {0, kMono}, {1, kStereo}, {2, kStereo}, {3, k5_1},    {4, k5_1},
        {5, k7_1},  {6, k5_1_2},  {7, k7_1_2},  {12, k5_1_4}, {13, k7_1_4}};
    Rig rig({.rate = GetParam(), .variant = kPlain});
    tav_gmx_surround_decoder_enable_set(rig, 0);
    for (const auto& [mode, to] : modes) {
        tav_gmx_output_mode_set(rig, mode, 0, nullptr);
        for (const tav_gmx_process_format from : kInputFormats) {
            SCOPED_TRACE(loudspeakers(from) + " to mode " + std::to_string(mode));
            // With equal counts, heights still call for a fold: 5.1.2 and 7.1 both have eight
            // channels, but 7.1 has no place for the top pair.
            const bool folds = channel_count(from) > channel_count(to) ||
                               (channel_count(from) == channel_count(to) && height_count(from) > 0);
            expect_matrix(rig, from, folds ? fold(from, to, mode) : spread(from, to));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Core, CoreLayouts, ::testing::Values(44100, 96000));

TEST(CoreSound, FoldsFiveOneWithTheCentreThreeDecibelsDown) {
    Rig rig({.variant = kPlain});
    // The numbers are written out here because the test of all layouts takes its folds from the
    // downmixer itself and would follow a change there.
    expect_matrix(rig, k5_1, {{1, 0, 0.707, 0, 1, 0}, {0, 1, 0.707, 0, 0, 1}});
}

TEST(CoreSound, ACustomMatrixMixesTheChannelsOfTheMode) {
    Rig rig({.rate = 96000, .variant = kPlain, .max_channels = 3});
    tav_gmx_surround_decoder_enable_set(rig, 0);
    // The matrix is grouped by input with three outputs each, unlike the expected one, which has a
    // row for each output. Entries are limited to the range from 0 to 16384, so 20000 acts as one
    // and -100 as zero.
    std::array<tav_gmx_mix_matrix, 18> matrix = {20000, 0, 0, -100, 16384, 0,    8192, 8192, 0,
                                                 0,     0, 0, 0,    0,     4096, 0,    0,    8192};
    tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_5_1, 3, matrix.data());
    expect_matrix(rig, kStereo, {{1, 0}, {0, 1}, {0, 0}});
    // The channels that were silent come back.
    expect_matrix(rig, k5_1, {{1, 0, 0.5, 0, 0, 0}, {0, 1, 0.5, 0, 0, 0}, {0, 0, 0, 0, 0.25, 0.5}});
    // A new matrix for the mode already in use must take effect too, here with 4096 / 16384 = 0.25
    // from left to left.
    matrix[0] = 4096;
    tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_5_1, 3, matrix.data());
    expect_matrix(rig, k5_1, {{0.25, 0, 0.5, 0, 0, 0}, {0, 1, 0.5, 0, 0, 0}, {0, 0, 0, 0, 0.25, 0.5}});

    // More outputs than inputs.
    const std::array<tav_gmx_mix_matrix, 6> widening = {0, 16384, 8192, 16384, 0, 4096};
    tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_STEREO, 3, widening.data());
    expect_matrix(rig, kStereo, {{0, 1}, {1, 0}, {0.5, 0.25}});

    // This mode is rendered to stereo or to six channels, as the speaker virtualizer's mode says.
    tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_VIRTUAL_5_1, 3, matrix.data());
    for (const int32_t mode : {TAV_GMX_VIRTUALIZER_ADVANCED, TAV_GMX_VIRTUALIZER_BASIC}) {
        tav_gmx_speaker_virtualizer_mode_set(rig, mode);
        expect_matrix(rig, kStereo, {{0.25, 0}, {0, 1}, {0, 0}});
    }
}

}  // namespace
}  // namespace tav::test
