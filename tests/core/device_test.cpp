// What the stages that are tuned to the device do to the sound, through the public interface.
#include <gtest/gtest.h>

#include "core/rig.h"
#include "signal/bands.h"

namespace tav::test {
namespace {

using Bands = std::array<int32_t, TAV_GMX_MAX_BANDS>;

// Measures the device-tuned stages by feeding tones or noise through a Rig and comparing levels at
// the output with those at the input. The setters change the core inside the Rig, and the next run
// shows their effect, so the order of settings and runs is part of each test. The small helpers
// hide the tuning calls, which take levels and gains in sixteenths of a dB, while the measured
// gains are in dB. Where a stage reports its own gains, those are checked against the sound as
// well.
constexpr int32_t kOneKilohertz = 1000;
// Index of the visualizer and regulator band centred on 9000 Hz; the second test checks it against
// the reported centres.
constexpr uint32_t kBandAt9k = 16;

// The tone goes into the left channel of a stereo input and is measured on the left output.
// Settings and filter states stay in the rig, so an earlier call is the past of a later one.
double gain_db(Rig& rig, double hz, double rms_db = -30, size_t blocks = 16) {
    return rig.tone_gains_db(kStereo, kLeft, hz, rms_db, blocks)[kLeft];
}

// One point at 1 kHz is enough for a flat curve, since its gain holds at other frequencies too:
// the 30 kHz tone below gets the full 6 dB.
void set_flat_graphic_equalizer(Rig& rig, tav_gmx_db16 gain) {
    tav_gmx_graphic_equalizer_bands_set(rig, 1, &kOneKilohertz, &gain);
    tav_gmx_graphic_equalizer_enable_set(rig, 1);
}

// Every band isolated, with a knee of 12 dB below `high`.
void tune(Rig& rig, decltype(tav_gmx_regulator_tuning_set) setter, tav_gmx_db16 high) {
    // 192 sixteenths are 12 dB, so a high threshold of -320 (-20 dB) puts the low one at -512 (-32
    // dB).
    const tav_gmx_db16 low = high - 192;
    const int32_t isolated = 1;
    setter(rig, 1, &kOneKilohertz, &low, &high, &isolated);
    tav_gmx_regulator_speaker_distortion_enable_set(rig, 1);
}

// Asks for the gains of the first set alone. The other rows are null, as are the outputs that no
// test reads.
Bands reported_gains(Rig& rig, decltype(tav_gmx_regulator_tuning_info_get) getter) {
    Bands gains{};
    const std::array<int32_t*, TAV_GMX_REGULATOR_MAX_SETS> rows = {gains.data()};
    getter(rig, nullptr, nullptr, rows.data(), nullptr);
    return gains;
}

TEST(DeviceChain, IsTransparentByDefault) {
    for (const int32_t rate : {32000, 48000, 96000}) {
        Rig rig({.rate = rate});
        const Audio in = noise_on_all(kStereo, rig.blocks(12), -20);
        EXPECT_LT(residual_db(rig.run(in)[kRight], in[kRight], rig.delay(), 1.0005), -65) << rate;
    }
}

TEST(DeviceChain, GraphicEqualizerReachesTheHighBandAndShowsInTheVisualizer) {
    Rig rig({.rate = 96000});
    // 96 / 16 = 6 dB.
    set_flat_graphic_equalizer(rig, 96);
    EXPECT_NEAR(gain_db(rig, 30000), 6, 0.02);
    // -32 / 16 = -2 dB, which leaves 6 - 2 = 4 dB with the equalizer.
    tav_gmx_system_gain_set(rig, -32);
    // The last sound before the bands are read, so the excitations below belong to this tone,
    // which falls into the band at 9 kHz.
    EXPECT_NEAR(gain_db(rig, 8800, -20, 32), 4, 0.02);

    uint32_t count = 0;
    Bands centres, gains, excitations;
    tav_gmx_vis_bands_get(rig, &count, centres.data(), gains.data(), excitations.data());
    EXPECT_EQ(count, 20u);
    EXPECT_EQ(centres[kBandAt9k], 9000);
    // The shown gain holds the equalizer and the system gain together: 64 sixteenths, or 4 dB.
    EXPECT_NEAR(gains[3], 96 - 32, 2);
    // The excitation follows the level after the gain, the tone's -20 dB plus 4 dB, on a scale
    // shifted by 36: about 20 dB.
    EXPECT_NEAR(excitations[kBandAt9k] / 16.0, 36 - 20 + 4, 0.3);
    // No tone reaches this band, and -192 is what silence reads, as the next test confirms.
    EXPECT_EQ(excitations[3], -192);

    // This variant accepts the equalizer settings but leaves the sound as it is.
    Rig plain({.variant = TAV_GMX_VARIANT_NO_DEVICE_PROCESSING});
    set_flat_graphic_equalizer(plain, 96);
    EXPECT_NEAR(gain_db(plain, 1000), 0, 0.02);
}

TEST(DeviceChain, ExcitationsOfSilenceReadAsSilenceInEveryVariant) {
    for (const int32_t variant :
         {TAV_GMX_VARIANT_FULL, TAV_GMX_VARIANT_NO_DEVICE_PROCESSING, TAV_GMX_VARIANT_MINIMAL}) {
        Rig rig({.variant = variant});
        rig.run(silence(kStereo, rig.blocks(4)));
        uint32_t count = 0;
        Bands excitations{};
        tav_gmx_vis_bands_get(rig, &count, nullptr, nullptr, excitations.data());
        EXPECT_EQ(count, 20u);
        for (uint32_t band = 0; band < count; ++band) EXPECT_EQ(excitations[band], -192) << variant << ", " << band;
    }
}

TEST(DeviceChain, CustomVisualizerBandsNeedValidCentres) {
    Rig rig;
    set_flat_graphic_equalizer(rig, 160);
    // One block has to run before the gains are read, so that the new equalizer setting is at
    // work.
    rig.run(silence(kStereo, rig.blocks(1)));
    const auto gain_of_second = [&](int32_t first_hz, int32_t second_hz) {
        const std::array centres = {first_hz, second_hz};
        // Gains start at -1, so a -1 that comes back means that the call has refused the centres
        // and written nothing. An accepted pair gives 160, the equalizer's 10 dB.
        std::array gains = {-1, -1};
        std::array excitations = gains;
        tav_gmx_vis_custom_bands_get(rig, 2, centres.data(), gains.data(), excitations.data());
        return gains[1];
    };
    EXPECT_NEAR(gain_of_second(10, 25000), 160, 1);
    // Centres that fall are refused. Rising ones are not enough either: the pairs at the very
    // bottom and the very top below are turned down too.
    EXPECT_EQ(gain_of_second(500, 400), -1);
    EXPECT_EQ(gain_of_second(10, 20), -1);
    EXPECT_EQ(gain_of_second(20000, 21000), -1);
}

TEST(DeviceChain, BassEnhancerIsALowShelf) {
    for (const auto& [hz, expected] : {std::pair{47.0, 11.6}, {141.0, 6.6}, {234.0, 2.3}, {1000.0, 0.0}}) {
        // A fresh rig for each frequency, so that no tone is measured on top of the tail of the
        // one before.
        Rig rig;
        tav_gmx_bass_enhancer_enable_set(rig, 1);
        EXPECT_NEAR(gain_db(rig, hz, -30, 32), expected, 0.4) << hz;
    }
}

TEST(DeviceChain, PerChannelTuningsFollowTheirChannelPastSilentOnes) {
    Rig rig;
    tav_gmx_surround_decoder_enable_set(rig, 0);
    tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_7_1, 0, nullptr);  // 5.1 leaves the side pair silent
    const tav_gmx_db16 cut = -48;
    std::array<const int32_t*, kMaxChannels> curves{};
    // The curve is set for the left rear output alone, and the other channels have none. If
    // tunings were counted along the sounding channels, the silent side pair would shift this one
    // to the wrong place.
    curves[kLeftRear] = &cut;
    tav_gmx_audio_optimizer_bands_set(rig, 1, &kOneKilohertz, curves.data());
    tav_gmx_audio_optimizer_enable_set(rig, 1);
    EXPECT_NEAR(rig.tone_gains_db(k5_1, kLeftSurround, 2000)[kLeftRear], -3, 0.02);

    std::vector<int32_t> half(2 * kBins);
    // Each bin is a pair of numbers, of which the second stays 0. With no headroom 16384 halves
    // the signal, which is -6.02 dB.
    for (uint32_t bin = 0; bin < kBins; ++bin) half[2 * bin] = 16384;
    std::array<const int32_t*, kMaxChannels> gains{};
    std::array<int32_t, kMaxChannels> headrooms{};
    gains[kRightRear] = half.data();
    tav_gmx_complex_equalizer_enable_set(rig, 1);
    // One step of headroom doubles the gain: 0 gives -6.02 dB, and 1 brings the half back to 0 dB.
    for (const int32_t headroom : {0, 1}) {
        headrooms[kRightRear] = headroom;
        tav_gmx_complex_equalizer_tuning_set(rig, headrooms.data(), gains.data());
        EXPECT_NEAR(rig.tone_gains_db(k5_1, kRightSurround, 2000)[kRightRear], 6.02 * (headroom - 1), 0.02);
    }
}

TEST(DeviceChain, BassCompressorJudgesTheLevelBeforeTheVolume) {
    Rig rig;
    // A make-up of -6 dB, and 6 dB more for bass above -30 dB.
    const tav_gmx_mbdrc_band band = {1, -2080, 0, -2080, -480, -480, -96, 1, 1, -96};
    std::array<const tav_gmx_mbdrc_band*, TAV_GMX_MBDRC_BANDS> bands;
    bands.fill(&band);
    tav_gmx_bass_mbdrc_tuning_set(rig, bands.data());
    tav_gmx_bass_mbdrc_enable_set(rig, 1);
    EXPECT_NEAR(gain_db(rig, 300, -40), -6, 0.05);
    EXPECT_NEAR(gain_db(rig, 3000, -40), 0, 0.05);
    // The volume falls by 20 dB. The tone enters at -20 dB, above the -30 dB threshold, so it gets
    // -6 - 6 = -12 dB on top, -32 in all. Judged after the volume it would sit at -40 dB and lose
    // 6 dB less, far outside the tolerance.
    tav_gmx_system_gain_set(rig, -320);
    EXPECT_NEAR(gain_db(rig, 470, -20), -20 - 12, 1.5);
}

TEST(DeviceChain, ABoostStopsWhereABandWouldPassFullScale) {
    Rig rig;
    // Off, so that its cuts do not mix with the limits under test.
    tav_gmx_regulator_enable_set(rig, 0);
    tav_gmx_system_gain_set(rig, 20 * 16);
    const Signal loud_and_quiet = mixed(sine(rig.blocks(24), 9000, 48000, -6), sine(rig.blocks(24), 1000, 48000, -50));
    const auto quiet_gain = [&] {
        // The quiet tone went in at -50 dB, so adding 50 turns its output level into a gain. The
        // first half is dropped while the gains settle.
        return tone_db(second_half(rig.run(on_channel(kStereo, kLeft, loud_and_quiet))[kLeft]), 1000, 48000) + 50;
    };
    // The loud tone has room for 6 dB, of which the limiter takes 3 from both.
    EXPECT_NEAR(quiet_gain(), 3, 0.5);
    // With band gains at work only its own band is held back.
    set_flat_graphic_equalizer(rig, 0);
    // The quiet band gets its full 20 dB, less the 3 dB of the limiter.
    EXPECT_NEAR(quiet_gain(), 17, 1);
}

TEST(Regulator, HoldsALoudBandAtItsHighThresholdAndReportsTheCut) {
    Rig rig;
    tune(rig, tav_gmx_regulator_tuning_set, -320);
    EXPECT_NEAR(gain_db(rig, 9000, -40), 0, 0.02);
    // Gain plus the input's -6 dB is the output level, which has to settle at the high threshold
    // of -20 dB; the long run gives the cut time to build up.
    EXPECT_NEAR(gain_db(rig, 9000, -6, 128) - 6, -20, 1.5);
    // From -6 to -20 dB is a cut of 14 dB; the tolerance of 24 is 1.5 dB.
    EXPECT_NEAR(reported_gains(rig, tav_gmx_regulator_tuning_info_get)[kBandAt9k], -14 * 16, 24);

    // Neither clearing nor switching off and on leaves a cut behind.
    tav_gmx_clear(rig);
    EXPECT_NEAR(gain_db(rig, 9000, -40), 0, 0.02);
    // Run for its effect alone: it builds up a new cut before the regulator goes off.
    gain_db(rig, 9000, -6);
    tav_gmx_regulator_enable_set(rig, 0);
    EXPECT_NEAR(gain_db(rig, 9000, -40), 0, 0.02);
    tav_gmx_regulator_enable_set(rig, 1);
    EXPECT_NEAR(gain_db(rig, 9000, -40), 0, 0.02);
}

TEST(Regulator, RelievesThePeakLimiter) {
    // Overdriven bass makes the limiter duck the treble, until the regulator has taken the bass down by itself.
    const auto treble_gain = [](bool regulated) {
        Rig rig;
        tav_gmx_regulator_enable_set(rig, regulated);
        tav_gmx_regulator_timbre_preservation_set(rig, 0);
        tav_gmx_peak_limiter_peak_set(rig, 64);
        const size_t length = rig.blocks(160);
        const Signal in = mixed(sine(length, 140, 48000, -6), sine(length, 9000, 48000, -30));
        // The treble entered at -30 dB, so adding 30 gives its gain, taken after the first half
        // has let the regulator settle.
        return tone_db(second_half(rig.run(on_channel(kStereo, kLeft, in))[kLeft]), 9000, 48000) + 30;
    };
    EXPECT_LT(treble_gain(false), -9);
    EXPECT_GT(treble_gain(true), -2);
}

TEST(Regulator, StressDeepensTheCutOfAPureTone) {
    Rig rig;
    tune(rig, tav_gmx_regulator_tuning_set, -320);
    // 6 dB, which moves the level held from -20 dB to -26 dB.
    const tav_gmx_db16 stress = 96;
    tav_gmx_regulator_stress_amount_set(rig, 1, &stress);
    EXPECT_NEAR(gain_db(rig, 1000, -6, 128) - 6, -26, 1.5);
}

TEST(Regulator, SibilanceSuppressionTakesAnEssDown) {
    const auto ess_db = [](uint32_t set_count) {
        Rig rig;
        // With thresholds at -12 and 0 dB the tone at -16 dB stays below the knee, so a cut in
        // this test comes from the sibilance stage.
        tune(rig, tav_gmx_regulator_tuning_set, 0);
        const std::array amounts = {-480, -480, -480, -480, -480, -480};
        const int32_t* set = amounts.data();
        tav_gmx_regulator_sibilance_suppress_amounts_set(rig, set_count, &set);
        tav_gmx_regulator_sibilance_suppress_enable_set(rig, 1);
        // A low tone comes first, so that the ess follows a sound of another kind; its own gain is
        // not needed.
        gain_db(rig, 300, -20, 48);
        return gain_db(rig, 7000, -16) - 16;
    };
    // With no sets the stage has no amounts to apply, and the level stays at -16 dB even though it
    // is switched on.
    EXPECT_NEAR(ess_db(0), -16, 0.05);
    EXPECT_LT(ess_db(1), -26);
}

TEST(Regulator, TheWooferHasThresholdsOfItsOwn) {
    Rig rig;
    tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_5_1, 0, nullptr);
    tune(rig, tav_gmx_woofer_regulator_tuning_set, -480);
    // The thresholds alone change nothing; the cut begins with the enable call below.
    EXPECT_NEAR(rig.tone_gains_db(k5_1, kLfe, 47, -16, 32)[kLfe], 0, 0.2);
    tav_gmx_woofer_regulator_enable(rig, 1);
    // The narrow bins overlap, so a little of the tone passes through the bands next to its own.
    EXPECT_NEAR(rig.tone_gains_db(k5_1, kLfe, 47, -16, 96)[kLfe] - 16, -28, 2);
    EXPECT_LT(reported_gains(rig, tav_gmx_woofer_regulator_tuning_info_get)[0], -160);
    // The same tone in another channel keeps its level, so the woofer's thresholds stay with the
    // woofer.
    EXPECT_NEAR(rig.tone_gains_db(k5_1, kLeftSurround, 47, -16, 32)[kLeftSurround], 0, 0.2);
}

TEST(Regulator, ASilentCustomWooferLeavesTheOtherOutputsAlone) {
    Rig rig;
    // Left and right pass to the first two outputs at full level, and the third, named as the
    // woofer below, gets nothing.
    const std::array matrix = {16384, 0, 0, 0, 16384, 0};
    tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_STEREO, 3, matrix.data());
    // The threshold of -60 dB lies far below the test tone's -30 dB, so a woofer cut that leaked
    // into the left output would show at once.
    tune(rig, tav_gmx_woofer_regulator_tuning_set, -960);
    tav_gmx_custom_woofer_channel_index_set(rig, 2);
    tav_gmx_woofer_regulator_enable(rig, 1);
    EXPECT_NEAR(gain_db(rig, 1000), 0, 0.05);
}

TEST(BassExtractionInTheCore, MovesOnlyTheBassIntoTheLfe) {
    for (const tav_gmx_process_format format : {kStereo, k5_1}) {
        Rig rig;
        tav_gmx_surround_decoder_enable_set(rig, 0);
        tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_5_1, 0, nullptr);
        tav_gmx_bass_extraction_enable_set(rig, 1);
        const std::vector<double> bass = rig.tone_gains_db(format, kLeft, 47, -30, 32);
        EXPECT_NEAR(bass[kLfe], -10, 0.2);
        // The bass is moved, not copied, so it has to vanish from its own channel.
        EXPECT_LT(bass[kLeft], -30);
        const std::vector<double> treble = rig.tone_gains_db(format, kLeft, 2000);
        EXPECT_NEAR(treble[kLeft], 0, 0.02);
        EXPECT_LT(treble[kLfe], -60);
    }
}

TEST(BassExtractionInTheCore, LeavesTheRestOfAMonoInputAsItWouldBeWithout) {
    for (const uint32_t mode : {TAV_GMX_OUTPUT_MONO, TAV_GMX_OUTPUT_STEREO}) {
        Rig rig;
        tav_gmx_output_mode_set(rig, mode, 0, nullptr);
        // Measured on the same rig before the switch, as the reference for each output channel,
        // since neither mode has an LFE for the bass to go to.
        const std::vector<double> without = rig.tone_gains_db(kMono, 0, 2000);
        tav_gmx_bass_extraction_enable_set(rig, 1);
        const std::vector<double> with = rig.tone_gains_db(kMono, 0, 2000);
        for (size_t channel = 0; channel < with.size(); ++channel) EXPECT_NEAR(with[channel], without[channel], 0.02);
    }
}

}  // namespace
}  // namespace tav::test
