// The binaural renderer and the adaptive speaker virtualizer, as they are heard through the core.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>

#include "core/rig.h"
#include "spatial/speaker/adaptive_tables.h"
#include "support/tuning_blob_writer.h"

namespace tav::test {
namespace {

// Every source at one metre, without the room.
constexpr int32_t kAnechoic[] = {103, 32568, 11164, 5090, 1, 1, 1, 1};

// Both virtualizers get the same configuration, so a test picks one by the output mode alone and
// can compare the two. The surround decoder is off, so that the channels reach the renderer as the
// test laid them out.
struct Listener : Rig {
    explicit Listener(uint32_t mode, const int32_t* config = nullptr, int32_t sample_rate = 48000)
        : Rig({.rate = sample_rate}) {
        tav_gmx_output_mode_set(*this, mode, 2, nullptr);
        tav_gmx_surround_decoder_enable_set(*this, 0);
        tav_gmx_advanced_headphone_virtualizer_rendering_config_set(*this, config);
        tav_gmx_advanced_speaker_virtualizer_rendering_config_set(*this, config);
    }

    // The noise has the same seed on every call, so the outputs of two listeners can be compared
    // bit by bit or by their residual. Calls on one listener continue a single stream, so what an
    // earlier call left in the core can still be heard.
    Audio hear_noise(uint32_t channel, size_t block_count = 8) {
        return run(on_channel(k7_1, channel, white_noise(blocks(block_count), -30, 1)), k7_1);
    }

    // Complex amplitudes keep the phase between the two outputs, which is needed to add them up
    // along the paths to the ears. Of the 12 blocks only the second half is measured; at 48 kHz
    // the first 1536 samples let the filters settle.
    std::array<std::complex<double>, 2> hear_tone(uint32_t channel, double hz) {
        const Audio out = run(on_channel(k5_1, channel, sine(blocks(12), hz, rate(), -30)), k5_1);
        return {tone(second_half(out[kLeft]), hz, rate()), tone(second_half(out[kRight]), hz, rate())};
    }
};

void set_tuning(Rig& rig, const Blob& blob) { tav_gmx_advanced_headphone_virtualizer_tuning_set(rig, blob.data()); }

TEST(Headphones, ASideChannelIsEarlierAndLouderInItsOwnEar) {
    Listener listener(TAV_GMX_OUTPUT_HEADPHONE_HEIGHT, kAnechoic);
    Signal low(listener.blocks(12));
    for (double hz = 150; hz < 1500; hz += 130) low = mixed(low, sine(low.size(), hz, 48000, -40, hz));
    const Audio ears = listener.run(on_channel(k7_1, kLeftSurround, low), k7_1);
    // At 48 samples to the millisecond, 0.7 ± 0.1 ms accepts a lag of about 29 to 38 samples. The
    // highest tone is 1450 Hz, whose period of 0.69 ms is about as long as the lag.
    EXPECT_NEAR(delay_of(second_half(ears[kRight]), second_half(ears[kLeft]), 60) / 48.0, 0.7, 0.1);

    // The same listener plays on, so the first 2048 samples let the tones die away. The click at
    // sample 2560 falls in the half that is measured.
    const Audio click = listener.run(on_channel(k7_1, kLeftSurround, impulse(listener.blocks(16), 2560, 0.1f)), k7_1);
    double powers[2] = {};
    for (double hz = 2000; hz <= 6000; hz += 250) {
        // Adding the power at 17 frequencies before taking the ratio keeps a notch at one of them
        // from deciding the result.
        for (const uint32_t ear : {kLeft, kRight}) powers[ear] += std::norm(tone(second_half(click[ear]), hz, 48000));
    }
    EXPECT_NEAR(db_from_power(powers[kLeft] / powers[kRight]), 12.5, 4.5);
}

TEST(Headphones, EveryChannelHasItsOwnPlaceAndItsMirrorImage) {
    // Each channel gets a listener of its own, so no tail of the channel before it blurs the
    // comparison.
    const auto hear = [](uint32_t channel) {
        Listener listener(TAV_GMX_OUTPUT_HEADPHONE_HEIGHT, kAnechoic);
        return listener.run(on_channel(k7_1_4, channel, white_noise(listener.blocks(4), -30, 1)), k7_1_4);
    };
    for (const uint32_t channel : {kCentre, kLfe}) {
        const Audio ears = hear(channel);
        EXPECT_LT(residual_db(ears[kLeft], ears[kRight], 0), -80);
    }
    std::vector<Signal> places;
    // These are the left channels of the five pairs of 7.1.4, and the right one of each pair
    // follows at the next index.
    for (const uint32_t channel : {0, 4, 6, 8, 10}) {
        const Audio left = hear(channel);
        const Audio right = hear(channel + 1);
        EXPECT_GT(rms_db(left[kLeft]) - rms_db(left[kRight]), 3) << channel;
        EXPECT_LT(residual_db(right[kRight], left[kLeft], 0), -60) << channel;
        EXPECT_LT(residual_db(right[kLeft], left[kRight], 0), -50) << channel;
        // A residual above -12 dB means that two places differ by more than a quarter of the
        // amplitude, so no two pairs may share a position.
        for (const Signal& other : places) EXPECT_GT(residual_db(left[kLeft], other, 0), -12) << channel;
        places.push_back(left[kLeft]);
    }
}

TEST(Headphones, TheCentreComesFromTheSideOfATurnedHead) {
    Listener turned(TAV_GMX_OUTPUT_HEADPHONE);
    // With 16384 as one, this is a quarter turn about the third axis, which brings the centre to
    // where the left side channel is for a head at rest.
    turned.render_matrix = tav_gmx_render_matrix{{0, 16384, 0, -16384, 0, 0, 0, 0, 16384}};
    const Audio centre = turned.hear_noise(kCentre);
    const Audio side = Listener(TAV_GMX_OUTPUT_HEADPHONE).hear_noise(kLeftSurround);
    for (const uint32_t ear : {kLeft, kRight}) EXPECT_LT(residual_db(centre[ear], side[ear], 0), -60);
}

TEST(Headphones, HeightsReachTheHighBandWhetherOrNotTheyAreFoldedFirst) {
    const auto gain_db = [](uint32_t mode, int32_t rate) {
        return Listener(mode, nullptr, rate).tone_gains_db(k5_1_4, 8, 30000)[kLeft];
    };
    const double with_heights = gain_db(TAV_GMX_OUTPUT_HEADPHONE_HEIGHT, 88200);
    EXPECT_NEAR(with_heights, -26, 4);
    EXPECT_NEAR(gain_db(TAV_GMX_OUTPUT_HEADPHONE, 88200), with_heights, 0.01);
    // The same tone is expected near -26 dB at 88.2 kHz and near -57 dB at 96 kHz, so the rate
    // matters here while folding the heights first does not.
    EXPECT_NEAR(gain_db(TAV_GMX_OUTPUT_HEADPHONE, 96000) - with_heights, -31.2, 0.3);
}

TEST(HeadphoneTuning, OnlyASoundBlobOfTheRightRateChangesTheSound) {
    const auto* room = &CORVANE_HPVIRT_TUNING_ROOM_COEF_SR48KHZ;
    const auto* head = &CORVANE_HPVIRT_TUNING_PCA_COEF_SR48KHZ;
    Listener untouched(TAV_GMX_OUTPUT_HEADPHONE);
    Listener tuned(TAV_GMX_OUTPUT_HEADPHONE);
    // Both listeners play the same four blocks on each call. They have to stay in step, because
    // the bits only agree when both streams have the same past.
    const auto sound_alike = [&] { return same_bits(tuned.hear_noise(kLeft, 4), untouched.hear_noise(kLeft, 4)); };
    const auto clear_both = [&] { tav_gmx_clear(tuned), tav_gmx_clear(untouched); };

    // Writing the built-in tables out as a blob and loading them again must not change a bit.
    set_tuning(tuned, write_tuning_blob(room, head));
    EXPECT_TRUE(sound_alike());

    // The whole built-in head leaves no room in the budget for a speaker entry.
    auto smaller_head = *head;
    smaller_head.phase_bins = 0;
    const Blob swapped = write_tuning_blob(room, &smaller_head, {{0, renderer::kBedLeft, 0, 1}});
    Blob damaged = swapped;
    ++damaged[100];
    // Neither the blob with one altered byte nor the one with a head for 44.1 kHz may take effect
    // at 48 kHz, so the built-in tuning is still heard afterwards.
    set_tuning(tuned, damaged);
    set_tuning(tuned, write_tuning_blob(room, &CORVANE_HPVIRT_TUNING_PCA_COEF_SR44K1HZ));
    EXPECT_TRUE(sound_alike());

    set_tuning(tuned, swapped);
    // A refused blob must leave the tuning in force alone, not fall back to the built-in one. The
    // silent left ear below shows that the swapped head is still there, and that it outlasts a
    // clear.
    set_tuning(tuned, damaged);
    clear_both();
    EXPECT_EQ(peak(tuned.hear_noise(kLeft, 4)[kLeft]), 0);

    tav_gmx_advanced_headphone_virtualizer_tuning_set(tuned, nullptr);
    // Only the tuned listener played the last noise, so both are cleared to bring them back in
    // step before the bits are compared.
    clear_both();
    EXPECT_TRUE(sound_alike());
}

// Taken, the growing and the ringing room burst to -7 and -9 dBFS, after which the regulator held the built-in tuning
// 5 dB down or more for 12 and 3 s; the large exponent played noise at -8 dBFS. The programme is at -28 dBFS. The
// room that loses nothing, whose feedback is -I and every line gain -1, kept gathering its input: from noise at -60
// dBFS it played -45 dBFS in the first ten seconds and -32 dBFS in the last ten of two minutes, still rising, or -22
// dBFS when the same ten seconds of noise came again and again, where the built-in room plays -57 dBFS.
TEST(HeadphoneTuning, ARoomThatCouldRunAwayIsRefused) {
    const auto* head = &CORVANE_HPVIRT_TUNING_PCA_COEF_SR48KHZ;
    auto growing = CORVANE_HPVIRT_TUNING_ROOM_COEF_SR48KHZ;
    const Signal nearly_ones(renderer::kLineMatrixSize, 32767 / 32768.0f);
    // The room holds a bare pointer to its coefficients, so these vectors must live until the
    // blobs are written in the loop below.
    growing.fb_matrix = nearly_ones.data();
    auto ringing = CORVANE_HPVIRT_TUNING_ROOM_COEF_SR48KHZ;
    const Signal loud_filters(kRowBins * renderer::kLineFilterCoefficients, 0.75f);
    ringing.line_filters = loud_filters.data();
    auto loud = CORVANE_HPVIRT_TUNING_ROOM_COEF_SR48KHZ;
    loud.basis_exponent = 40;
    auto lossless = CORVANE_HPVIRT_TUNING_ROOM_COEF_SR48KHZ;
    Signal minus_identity(renderer::kLineMatrixSize, 0.0f);
    Signal minus_ones(kRowBins * renderer::kLineFilterCoefficients, 0.0f);
    for (size_t line = 0; line < renderer::kLines; ++line) {
        // Steps of one row plus one column walk down the diagonal. Together with the line gain of
        // -1 a round trip multiplies by (-1) * (-1) = 1, so nothing is ever lost.
        minus_identity[line * (renderer::kLines + 1)] = -1;
        for (uint32_t bin = 0; bin < kRowBins; ++bin) {
            minus_ones[renderer::grouped_index(bin, 2 * line, renderer::kLineFilterCoefficients)] = -1;
        }
    }
    lossless.fb_matrix = minus_identity.data();
    lossless.line_filters = minus_ones.data();

    for (const auto* room : {&growing, &ringing, &loud, &lossless}) {
        Rig untouched;
        Rig tuned;
        for (Rig* rig : {&untouched, &tuned}) tav_gmx_output_mode_set(*rig, TAV_GMX_OUTPUT_HEADPHONE, 0, nullptr);
        const Audio noise = noise_on_all(kStereo, tuned.seconds(3), -30);
        set_tuning(tuned, write_tuning_blob(room, head));
        // A refusal must leave the sound of the built-in room untouched to the bit.
        EXPECT_TRUE(same_bits(tuned.run(noise), untouched.run(noise)));
        for (Rig* rig : {&untouched, &tuned}) tav_gmx_advanced_headphone_virtualizer_tuning_set(*rig, nullptr);
        // Going back to the built-in tuning must also match a rig that never saw the blob, so the
        // refused room may leave no trace in the state.
        EXPECT_TRUE(same_bits(tuned.run(noise), untouched.run(noise)));
    }
}

TEST(HeadphoneTuningLong, AnAbsurdOneNeitherOverflowsNorOutlastsItsStay) {
    const auto* head = &CORVANE_HPVIRT_TUNING_PCA_COEF_SR48KHZ;
    auto unstable = CORVANE_HPVIRT_TUNING_ROOM_COEF_SR48KHZ;
    const Signal feedback(renderer::kLineMatrixSize, 0.99f);
    unstable.fb_matrix = feedback.data();
    auto loud = CORVANE_HPVIRT_TUNING_ROOM_COEF_SR48KHZ;
    loud.basis_exponent = 127;

    for (const auto* room : {&unstable, &loud}) {
        Rig rig({.variant = TAV_GMX_VARIANT_NO_DEVICE_PROCESSING});
        tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_HEADPHONE, 0, nullptr);
        const Audio noise = noise_on_all(kStereo, rig.seconds(4), -30);
        // The level before the blob is the yardstick for the end of the test. The second half
        // leaves out the start, while the room is still filling.
        const double usual_db = rms_db(second_half(rig.run(noise)[kLeft]));
        tav_gmx_advanced_headphone_virtualizer_tuning_set(rig, write_tuning_blob(room, head).data());
        EXPECT_TRUE(std::ranges::all_of(rig.run(noise), is_finite));
        tav_gmx_advanced_headphone_virtualizer_tuning_set(rig, nullptr);
        // After the return to the built-in tuning the first two seconds may still recover. The
        // last two must be within 0.1 dB of the usual level.
        EXPECT_NEAR(rms_db(second_half(rig.run(noise)[kLeft])), usual_db, 0.1);
    }
}

TEST(Virtualizers, KeepNothingAcrossAClearOrAnotherMode) {
    for (const uint32_t mode : {TAV_GMX_OUTPUT_HEADPHONE, TAV_GMX_OUTPUT_VIRTUAL_5_1}) {
        constexpr int32_t kFar[] = {160, 32767, 32767, 32767, 0, 2, 2, 2};
        const Audio fresh = Listener(mode, kFar).hear_noise(kLeft);
        Listener listener(mode, kFar);
        // Sound from another channel fills the state, so that anything the clear forgets would
        // colour the noise that follows.
        listener.hear_noise(kRightRear, 2);
        tav_gmx_clear(listener);
        EXPECT_TRUE(same_bits(listener.hear_noise(kLeft), fresh)) << mode;

        tav_gmx_output_mode_set(listener, TAV_GMX_OUTPUT_STEREO, 2, nullptr);
        // Six blocks of silence empty the rest of the chain while the virtualizer is out of use. A
        // tail it had merely kept would come back with the mode and show in the residual.
        listener.run(silence(k7_1, listener.blocks(6)), k7_1);
        tav_gmx_output_mode_set(listener, mode, 2, nullptr);
        EXPECT_LT(residual_db(listener.hear_noise(kLeft)[kLeft], fresh[kLeft], 0), -100) << mode;
    }
}

TEST(Virtualizers, SteeringFadesToTheDryInputAtTheSameVolume) {
    // The matrix is grouped by input with two outputs each, so the first input goes to the left
    // alone, the second to the right alone and the rest nowhere.
    constexpr int32_t kStraightThrough[2 * kMaxChannels] = {16384, 0, 0, 16384};
    for (const uint32_t mode : {TAV_GMX_OUTPUT_HEADPHONE, TAV_GMX_OUTPUT_VIRTUAL_5_1}) {
        const auto hear = [&](bool is_steered, int32_t amount) {
            Rig rig;
            tav_gmx_output_mode_set(rig, mode, 2, mode == TAV_GMX_OUTPUT_HEADPHONE ? nullptr : kStraightThrough);
            tav_gmx_surround_decoder_enable_set(rig, 1);
            tav_gmx_system_gain_set(rig, -160);
            tav_gmx_mi2adaptive_virtualizer_steering_enable_set(rig, is_steered);
            rig.metadata = tav_gmx_mi_metadata{0, 0, 0, 0, amount};
            return rig.tone_gains_db(kStereo, kLeft, 1000);
        };
        const auto dry = hear(true, 0);
        // With an amount of 0 only the dry input is left, at the volume of -160 / 16 = -10 dB. The
        // silent right ear proves that nothing rendered is mixed in.
        EXPECT_NEAR(dry[kLeft], -10, 0.1) << mode;
        EXPECT_LT(dry[kRight], -100) << mode;
        // At the largest amount the sound is the renderer's own, 2.5 dB below what it gives
        // without steering.
        EXPECT_NEAR(hear(true, INT32_MAX)[kLeft], hear(false, 0)[kLeft] - 2.5, 0.2) << mode;
    }
}

// Without the device's stages the leveller runs ahead of the renderer, and takes over the volume cut.
TEST(Headphones, TheDryShareFollowsAVolumeThatTheLevellerHasApplied) {
    Rig rig({.variant = TAV_GMX_VARIANT_NO_DEVICE_PROCESSING});
    tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_HEADPHONE, 2, nullptr);
    tav_gmx_volume_leveler_enable_set(rig, 1);
    tav_gmx_volmax_boost_set(rig, 0);
    tav_gmx_system_gain_set(rig, -320);
    tav_gmx_mi2adaptive_virtualizer_steering_enable_set(rig, 1);
    // Zeroed metadata asks for the dry input alone. The volume of -320 / 16 = -20 dB must count
    // exactly once: a dry share that missed it would show 0 dB, and one that took it twice -40 dB.
    rig.metadata = tav_gmx_mi_metadata{};
    EXPECT_NEAR(rig.tone_gains_db(kStereo, kLeft, 1000)[kLeft], -20, 0.1);
}

TEST(VirtualSpeakers, TheCentreArrivesFlat) {
    for (const uint32_t mode : {TAV_GMX_OUTPUT_VIRTUAL_5_1, TAV_GMX_OUTPUT_VIRTUAL_5_1_2}) {
        Listener listener(mode);
        for (const double hz : {100, 1000, 8000}) {
            for (const double gain_db : listener.tone_gains_db(k7_1, kCentre, hz)) {
                // Each speaker gets the centre at 0.707 of its amplitude, so that the two together
                // carry its power.
                EXPECT_NEAR(gain_db, -3.01, 0.1) << hz;
            }
        }
    }
}

TEST(VirtualSpeakers, DeliverTheBinauralLevelDifferenceToTheEars) {
    constexpr uint32_t kTenDegrees = 2;
    Listener headphones(TAV_GMX_OUTPUT_HEADPHONE, kAnechoic);
    Listener speakers(TAV_GMX_OUTPUT_VIRTUAL_5_1, kAnechoic);
    for (const uint32_t bin : {10, 12, 14, 17, 18}) {
        // The tone sits at the centre of a bin, where the path coefficients of that bin apply.
        const double hz = bin_centre(bin) * 48000;
        const auto binaural = headphones.hear_tone(kLeft, hz);
        const auto [left, right] = speakers.hear_tone(kLeft, hz);
        const SymmetricMatrix& paths = SV_SPK_MTX_COEFF_TAB[kTenDegrees][bin];
        const std::complex<double> near(paths[0], paths[1]);
        const std::complex<double> far(paths[2], paths[3]);
        // Each ear hears its own speaker over the near path and the other over the far one. The
        // ratio of these sums is compared with that of the headphone signals, so a filter common
        // to both ears cancels out.
        EXPECT_NEAR(db_from_power(std::norm((near * left + far * right) / (far * left + near * right))),
                    db_from_power(std::norm(binaural[kLeft] / binaural[kRight])), 2)
            << hz;
    }
}

}  // namespace
}  // namespace tav::test
