// The leveller, the intelligent equalizer and the volume modeler as a caller hears them.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "core/chain/leveler_stage.h"
#include "core/instance.h"
#include "core/rig.h"

namespace tav::test {
namespace {

// Measures what the leveller, the equalizer and the modeler do to known signals, mostly as decibel
// differences between runs, so that few expectations depend on an absolute output level. Noise
// tests go through effect_db, which compares two rigs fed the same input, while tone tests go
// through tilt_db, which compares two frequencies within one output. Two tests instead build a
// LevelerStage for each block over one instance, whose state must carry on between the stages. The
// constant is 10 * log10(2): two equal channels carry 3.01 dB more power than one.
constexpr double kTwoChannelsDb = 3.01;

// Passed to effect_db as the change, this makes the leveller the thing measured; passed as the
// set-up, it is common to both rigs and a further setting is measured on top of it.
void switch_leveler_on(Rig& rig) {
    tav_gmx_volume_leveler_enable_set(rig, 1);
    tav_gmx_volume_leveler_compressor_enable_set(rig, 1);
}

// The same pink noise in the first two channels; the level is of both together.
Audio programme(const Rig& rig, double seconds, double level_db, tav_gmx_process_format format = kStereo) {
    Audio audio = silence(format, rig.seconds(seconds));
    // The count is capped at the channels present, so a layout with a single channel is not
    // written past its end. Further channels stay silent.
    std::fill_n(audio.begin(), std::min<size_t>(audio.size(), 2),
                pink_noise(audio[0].size(), level_db - kTwoChannelsDb, 1));
    return audio;
}

// The left output of a rig with `change` over that of one without, both after `set_up`.
template <typename SetUp, typename Change>
double effect_db(const RigOptions& options, double seconds, double level_db, tav_gmx_process_format format,
                 SetUp set_up, Change change) {
    Rig plain(options), changed(options);
    for (Rig* rig : {&plain, &changed}) {
        open_bare(*rig);
        set_up(*rig);
    }
    // The change comes after the set-up, so it can override what the set-up chose.
    change(changed);
    const Audio input = programme(plain, seconds, level_db, format);
    // The second half alone is measured, which leaves out the start, where gains are still moving.
    // Both rigs get the same input, so its level cancels and the difference is the gain due to the
    // change.
    return rms_db(second_half(changed.run(input, format)[0])) - rms_db(second_half(plain.run(input, format)[0]));
}

constexpr auto kAsItIs = [](Rig&) {};

TEST(CoreLevelerLong, BringsNoiseOfAnyLevelTowardTheTarget) {
    // Soft programmes are raised and loud ones lowered: -45 dB comes out near -34 and -15 near
    // -20, so a 30 dB spread of inputs shrinks to about 14 dB.
    for (const auto& [level, gain] : {std::pair(-45, 11), {-35, 3}, {-25, 0}, {-15, -5}}) {
        EXPECT_NEAR(effect_db({}, 10, level, kStereo, kAsItIs, switch_leveler_on), gain, 1.5) << level;
    }
}

TEST(CoreLevelerLong, WorksAlikeAtEveryRateAndInEveryLayout) {
    const auto gain = [](int32_t rate, tav_gmx_process_format format, double level) {
        return effect_db({.rate = rate}, 0.6, level, format, kAsItIs, switch_leveler_on);
    };
    // One level needs a boost and the other a cut, so both directions are compared. The reference
    // is the 48000 Hz stereo gain over the same short time, not a settled value.
    for (const double level : {-45, -10}) {
        const double usual = gain(48000, kStereo, level);
        for (const int32_t rate : kRates) EXPECT_NEAR(gain(rate, kStereo, level), usual, 1) << rate;
        for (const auto format : kInputFormats) EXPECT_NEAR(gain(48000, format, level), usual, 3) << format;
    }
}

TEST(CoreLeveler, TheTargetsTheVolumeAndTheVolmaxBoostMoveTheOutputOnly) {
    const struct {
        int32_t (*set)(tav_gmx_instance*, int32_t);
        tav_gmx_db16 value;
        // The settings are in sixteenths of a decibel, as -320 giving -20 dB shows. Targets of
        // -480 and -224 are -30 and -14 dB; their effects of -10 and +6 dB both point to a default
        // target of -20 dB.
        double db;
    } cases[] = {{tav_gmx_volume_leveler_out_target_set, -480, -10},
                 {tav_gmx_volume_leveler_out_target_set, -224, 6},
                 {tav_gmx_system_gain_set, -320, -20},
                 {tav_gmx_volmax_boost_set, 96, 6}};
    for (const auto& c : cases) {
        // The leveller runs in both rigs. Had a setting also altered how it judges the programme,
        // its gain would differ between them and the result would miss the narrow 0.1 dB
        // tolerance.
        EXPECT_NEAR(effect_db({}, 0.15, -40, kStereo, switch_leveler_on, [&](Rig& rig) { c.set(rig, c.value); }), c.db,
                    0.1);
    }
}

TEST(CoreLeveler, ThePregainTheAmountAndACallersProfileChangeTheGain) {
    const auto effect = [](auto change) { return effect_db({}, 0.2, -45, kStereo, switch_leveler_on, change); };
    // A pregain of -20 dB says that the programme was already turned down by that much, so -45 dB
    // counts as -25 dB, a level that gets hardly any boost.
    EXPECT_LT(effect([](Rig& rig) { tav_gmx_pregain_set(rig, -320); }), -6) << "the programme is really at -25 dB";
    EXPECT_LT(effect([](Rig& rig) { tav_gmx_volume_leveler_amount_set(rig, 0); }), -2);
    EXPECT_LT(effect([](Rig& rig) { rig.profile = {-20, 0, {}, 0, 0, 0, {}, 10, 100, 5, 40}; }), -6);
}

// With the virtualizer steered to 0 only the dry input is heard, which an early leveller would not reach.
void steer_virtualizer(Rig& rig, tav_gmx_output_mode mode, int32_t amount) {
    constexpr int32_t kStraightThrough[2 * TAV_GMX_MAX_CHANNELS] = {16384, 0, 0, 16384};
    // Headphone mode gets no matrix; the other mode used here gets one that takes the first two
    // channels to the two outputs one to one.
    tav_gmx_output_mode_set(rig, mode, 2, mode == TAV_GMX_OUTPUT_HEADPHONE ? nullptr : kStraightThrough);
    tav_gmx_mi2adaptive_virtualizer_steering_enable_set(rig, 1);
    rig.metadata = {INT32_MAX, INT32_MAX, 0, 0, amount};
}

TEST(CoreLevelerLong, LateItLevelsTheSteeredMixAsItWouldTheInput) {
    const struct {
        int32_t rate;
        tav_gmx_output_mode mode;
        double level;
        tav_gmx_db16 volume, pregain, out_target;
    } cases[] = {{48000, TAV_GMX_OUTPUT_HEADPHONE, -45, 0, 0, -320},
                 {48000, TAV_GMX_OUTPUT_VIRTUAL_5_1, -15, -480, 0, -480},
                 {32000, TAV_GMX_OUTPUT_HEADPHONE, -45, 48, -320, -224},
                 {96000, TAV_GMX_OUTPUT_HEADPHONE, -15, 0, 0, -320}};
    for (const auto& c : cases) {
        // The volume, pregain and target belong to the set-up, so they are the same with and
        // without the leveller, and what remains is its gain alone.
        const auto early = [&](Rig& rig) {
            tav_gmx_system_gain_set(rig, c.volume);
            tav_gmx_pregain_set(rig, c.pregain);
            tav_gmx_volume_leveler_out_target_set(rig, c.out_target);
        };
        const auto late = [&](Rig& rig) {
            // Late repeats the early set-up and then adds the steering, so the place where the
            // leveller runs is the difference between the two measurements.
            early(rig);
            steer_virtualizer(rig, c.mode, 0);
        };
        const double expected = effect_db({.rate = c.rate}, 0.5, c.level, kStereo, early, switch_leveler_on);
        // Without a clear gain to reproduce, the comparison below would also pass for a leveller
        // that did nothing.
        EXPECT_GT(std::abs(expected), 3);
        EXPECT_NEAR(effect_db({.rate = c.rate}, 0.5, c.level, kStereo, late, switch_leveler_on), expected, 0.3);
    }
}

TEST(CoreLeveler, LateItHearsTheFrontPairButNotTheDialogueBoost) {
    // The gain of channel `observed` when channel `loud` alone carries the programme.
    const auto gain_db = [](uint32_t channels, uint32_t loud, uint32_t observed, float dialogue_db) {
        Rig rig;
        switch_leveler_on(rig);
        rig.run(silence(kStereo, rig.blocks(1)));
        Decisions decisions{};
        decisions.leveler_active = true;
        decisions.leveler_path = LevelerPath::kLate;
        float gain = 0;
        for (int block = 0; block < 20; ++block) {
            // The stage is rebuilt for each block, so the gain can develop over the 20 blocks only
            // through state kept in the instance.
            LevelerStage stage(*rig, decisions);
            stage.set_up(2);
            // Levels and gains are held as fractions of 130 dB, hence the division here and the
            // multiplication when the gain is read back.
            stage.dialogue_gains.fill(dialogue_db / 130);
            // The vectors are made anew for each block, because the late gains are added to them
            // and would otherwise pile up from block to block.
            const BandVectorStorage bands(channels, kMaxBands);
            for (uint32_t channel = 0; channel < channels; ++channel) {
                // The level handed in already contains the dialogue boost. With 9 dB it is -11 dB,
                // and the stage has to take the 9 off again to arrive at the same gain as for -20
                // dB.
                const float level = channel == loud ? (dialogue_db - 20) / 130 : kLogSilence;
                std::fill_n(bands.vectors.levels.rows[channel], kMaxBands, level);
            }
            tav_gmx_pvt_band_gain_accumulator reported{};
            stage.run_late(0, bands.vectors, reported, rig.scratch());
            stage.add_late_gains(bands.vectors);
            gain = 130 * bands.vectors.gains.rows[observed][8];
        }
        return gain;
    };
    const float usual = gain_db(2, 1, 1, 0);
    EXPECT_LT(usual, -6);
    // A single channel gets the same gain as one loud channel beside a silent one, so the silent
    // partner does not count.
    EXPECT_NEAR(gain_db(1, 0, 0, 0), usual, 0.01);
    // The loud channel is 1 and the observed one 0: the front pair shares one gain.
    EXPECT_NEAR(gain_db(4, 1, 0, 0), usual, 0.01);
    EXPECT_NEAR(gain_db(2, 1, 1, 9), usual, 0.01);
    // A further channel, such as a woofer, is neither heard nor levelled.
    EXPECT_EQ(gain_db(4, 1, 3, 0), 0.0f);
    // Here the further channel is the loud one. The front pair is silent, so it must escape the
    // cut that its own programme would have brought.
    EXPECT_GT(gain_db(4, 3, 0, 0), usual + 6);
}

TEST(CoreLeveler, TheRegulatorHearsOfNoSilenceOnceTheLevelerIsOff) {
    Rig rig;
    tav_gmx_instance& core = *rig;
    // A reference into the instance, so each later read sees what the last block left there.
    const bool& flag = core.leveler.params.leveler_silence_flag;
    switch_leveler_on(rig);
    rig.run(programme(rig, 0.05, -20));
    // The loop stops as soon as the flag rises, and the bound of 60 blocks keeps a flag that never
    // rises from hanging the test.
    for (int block = 0; block < 60 && !flag; ++block) rig.run(silence(kStereo, rig.blocks(1)));
    ASSERT_TRUE(flag);
    tav_gmx_volume_leveler_enable_set(rig, 0);
    // The input is still silent, so the flag can fall only because the leveller is off.
    rig.run(silence(kStereo, rig.blocks(1)));
    EXPECT_FALSE(flag);
}

TEST(CoreLeveler, WithoutADeviceChainItRunsEarlyEvenWhenTheVirtualizerIsSteered) {
    const auto wet = [](Rig& rig) { steer_virtualizer(rig, TAV_GMX_OUTPUT_HEADPHONE, INT32_MAX); };
    // A boost above 6 dB shows that the leveller still acts although the steering asks for the
    // virtualizer in full.
    EXPECT_GT(effect_db({.variant = TAV_GMX_VARIANT_NO_DEVICE_PROCESSING}, 0.15, -45, kStereo, wet, switch_leveler_on),
              6);
}

// Soft rumble in the first `channels` channels, through a leveller that may be steered.
Audio levelled_rumble(Rig& rig, bool is_steered, tav_gmx_process_format format, size_t channels) {
    switch_leveler_on(rig);
    tav_gmx_mi2zv_leveler_steering_enable_set(rig, is_steered);
    rig.metadata = {INT32_MAX, INT32_MAX, 0, 0, INT32_MAX};
    Signal rumble = programme(rig, 4, -50)[0];
    float held = 0;
    // A one-pole low-pass that moves 3% of the way to each new sample, which at 48000 Hz puts its
    // corner near 230 Hz.
    for (float& x : rumble) x = held += 0.03f * (x - held);
    Audio input = silence(format, rumble.size());
    std::fill_n(input.begin(), channels, rumble);
    return rig.run(input, format);
}

TEST(CoreLevelerLong, SteeredItLeavesRumbleSoftInStereoOnly) {
    const auto steering_db = [](tav_gmx_process_format format) {
        const auto level = [=](bool is_steered) {
            Rig rig;
            return rms_db(second_half(levelled_rumble(rig, is_steered, format, 2)[0]));
        };
        return level(true) - level(false);
    };
    EXPECT_LT(steering_db(kStereo), -6);
    // Exact equality: in 5.1 the steering switch must not change the measured level at all.
    EXPECT_EQ(steering_db(k5_1), 0);
}

TEST(CoreLevelerLong, RumbleFadesOutOfTheBasicVirtualizersAndPlaysLowerThroughAMatrix) {
    constexpr std::array<int32_t, 12> kFrontPairOnly = {16384, 0, 0, 16384};
    const auto levels = [](tav_gmx_output_mode mode, const int32_t* matrix, bool is_steered) {
        Rig rig;
        tav_gmx_headphone_virtualizer_mode_set(rig, TAV_GMX_VIRTUALIZER_BASIC);
        tav_gmx_speaker_virtualizer_mode_set(rig, TAV_GMX_VIRTUALIZER_BASIC);
        tav_gmx_mi2adaptive_virtualizer_steering_enable_set(rig, mode == TAV_GMX_OUTPUT_VIRTUAL_5_1);
        tav_gmx_output_mode_set(rig, mode, 2, matrix);
        // Rumble enters on the left alone, so what the right output carries in the virtualized
        // modes has crossed over from it.
        const Audio out = levelled_rumble(rig, is_steered, kStereo, 1);
        return std::array{rms_db(second_half(out[kLeft])), rms_db(second_half(out[kRight]))};
    };
    EXPECT_NEAR(levels(TAV_GMX_OUTPUT_STEREO, kFrontPairOnly.data(), true)[kLeft],
                levels(TAV_GMX_OUTPUT_STEREO, nullptr, true)[kLeft] - 5, 0.05);

    for (const auto& [mode, matrix] : {std::pair<int32_t, const int32_t*>(TAV_GMX_OUTPUT_HEADPHONE, nullptr),
                                       {TAV_GMX_OUTPUT_VIRTUAL_5_1, kFrontPairOnly.data()}}) {
        const auto steered = levels(mode, matrix, true);
        const auto plain = levels(mode, matrix, false);
        // The right output is taken relative to the left, so a change common to both cancels. If
        // the crossing sound lies 10 dB below the left unsteered, it must lie more than 50 dB
        // below it when steered.
        EXPECT_LT(steered[kRight] - steered[kLeft], plain[kRight] - plain[kLeft] - 40) << mode;
    }
}

// The change of two tones' levels by `change`, the higher relative to the lower.
template <typename Change>
double tilt_db(double low_db, double high_db, Change change) {
    constexpr double kLowHz = 140;
    constexpr double kHighHz = 4700;
    Rig rig;
    open_bare(rig);
    change(rig);
    const size_t length = rig.seconds(0.3);
    const Signal in = mixed(mixed(sine(length, kLowHz, 48000, low_db), sine(length, kHighHz, 48000, high_db)),
                            pink_noise(length, -60, 1));
    const Signal out = rig.run({in, in})[0];
    // Each tone is compared with its own input level, so unequal inputs do not count as tilt. If
    // the high tone gains 4 dB and the low one 1 dB, the result is 3; a negative result means that
    // the bass rose relative to the treble.
    return (tone_db(second_half(out), kHighHz, 48000) - high_db) - (tone_db(second_half(out), kLowHz, 48000) - low_db);
}

TEST(CoreLeveler, TheEqualizerFollowsTheProgrammeAndItsBands) {
    constexpr std::array kHz = {500, 2000};
    constexpr std::array kBright = {-96, 96};
    const auto on = [](Rig& rig) { tav_gmx_ieq_enable_set(rig, 1); };
    const auto bright = [&](Rig& rig) {
        on(rig);
        tav_gmx_ieq_bands_set(rig, 2, kHz.data(), kBright.data());
    };
    // Falling frequencies and an empty list must both be turned down and leave the earlier bands
    // in force, which the exact comparison at the end checks.
    const auto then_refused = [&](Rig& rig) {
        constexpr std::array kFalling = {500, 400};
        bright(rig);
        tav_gmx_ieq_bands_set(rig, 2, kFalling.data(), kFalling.data());
        tav_gmx_ieq_bands_set(rig, 0, nullptr, nullptr);
    };
    // The same equalizer must lift the treble more when the low tone is the loud one than when the
    // high tone is, so it reacts to the programme and is no fixed curve.
    const double dull = tilt_db(-15, -45, on);
    EXPECT_GT(dull, tilt_db(-45, -15, on) + 3);
    EXPECT_GT(tilt_db(-15, -45, bright), dull + 3);
    EXPECT_EQ(tilt_db(-15, -45, then_refused), tilt_db(-15, -45, bright));
}

TEST(CoreLevelerLong, TheEqualizerBringsDullAndBrightNoiseCloserTogether) {
    const auto treble_over_bass = [](const Signal& noise) {
        Rig rig;
        open_bare(rig);
        tav_gmx_ieq_enable_set(rig, 1);
        const Signal out = rig.run({noise, noise})[0];
        const auto gain_db = [&](double hz) {
            // Output sample n + delay belongs to input sample n. Dropping the tail of the input
            // and the head of the output leaves equally long stretches of the same noise, so its
            // random fluctuations cancel in the gain.
            const Samples in = Samples(noise).first(noise.size() - rig.delay());
            return tone_db(Samples(out).subspan(rig.delay()), hz, 48000) - tone_db(in, hz, 48000);
        };
        return gain_db(4700) - gain_db(470);
    };
    Signal dull = pink_noise(375 * kBlockSamples, -25, 1);
    // The copy has to be taken before the low-pass below overwrites the noise, so that both
    // versions stem from the same samples.
    Signal bright = dull;
    // The difference of neighbouring samples favours high frequencies by about 6 dB an octave.
    std::adjacent_difference(bright.begin(), bright.end(), bright.begin());
    float held = 0;
    for (float& x : dull) x = held += 0.1f * (x - held);
    EXPECT_GT(treble_over_bass(dull), 4);
    EXPECT_LT(treble_over_bass(bright), -4);
}

TEST(CoreLeveler, TheModelerRaisesTheBassAsThePostgainFalls) {
    const auto tilt_at = [](tav_gmx_db16 postgain) {
        return tilt_db(-25, -25, [=](Rig& rig) {
            tav_gmx_volume_modeler_enable_set(rig, 1);
            tav_gmx_postgain_set(rig, postgain);
        });
    };
    // At full volume the modeler must leave the balance alone. The steps below are -20 and -40 dB,
    // and the bass must gain at least another 2 dB over the treble from the first to the second.
    EXPECT_NEAR(tilt_at(0), 0, 0.1);
    EXPECT_LT(tilt_at(-320), -2);
    EXPECT_LT(tilt_at(-640), tilt_at(-320) - 2);
}

TEST(CoreLeveler, TheCallersMetadataSteersTheEqualizer) {
    const auto with_weight = [](int32_t weight) {
        return tilt_db(-45, -15, [=](Rig& rig) {
            tav_gmx_ieq_enable_set(rig, 1);
            tav_gmx_mi2ieq_steering_enable_set(rig, 1);
            rig.metadata = {INT32_MAX, weight, 0, 0, INT32_MAX};
        });
    };
    // The equalizer is on in both runs, so a weight of 0 must undo its effect. At full weight it
    // pulls down the treble of this bright programme relative to the bass, hence the negative
    // tilt.
    EXPECT_NEAR(with_weight(0), 0, 0.6);
    EXPECT_LT(with_weight(INT32_MAX), -3);
}

// The bass path delays by 7 or 16 slots at every rate, which is 2 or 4 blocks rounded up.
TEST(CoreLeveler, AudioInsideTheBassDelayIsLevelledOnce) {
    for (const auto& [bass_path, hold] :
         {std::pair{TAV_GMX_BASS_PATH_DATA_BASS, size_t{2}}, {TAV_GMX_BASS_PATH_VIRTUAL_BASS, size_t{4}}}) {
        for (const int32_t rate : kRates) {
            Rig rig({.rate = rate, .bass_path = bass_path});
            switch_leveler_on(rig);
            rig.run(silence(kStereo, rig.blocks(1)));
            tav_gmx_instance& core = *rig;
            // Early, Late or paused (-); lower case while the late gains are held.
            const std::string wanted = "E" + std::string(hold + 2, 'L') + std::string(hold + 2, 'E') + "0L";
            std::string seen;
            // Each letter is one block. The decision changes at once, but the stage may lag behind
            // it, and the extra two blocks per run show that it settles after the hold.
            for (const char place : wanted) {
                Decisions decisions{};
                decisions.leveler_active = place != '0';
                if (decisions.leveler_active) {
                    decisions.leveler_path = place == 'E' ? LevelerPath::kEarly : LevelerPath::kLate;
                }
                const LevelerStage stage(core, decisions);
                stage.set_up(2);
                const BandVectorStorage bands(2, kMaxBands);
                tav_gmx_pvt_cqmf_block block{};
                tav_gmx_pvt_band_gain_accumulator reported{};
                if (stage.runs_early()) stage.run_early(block, bands.vectors, reported, rig.scratch());
                if (stage.runs_late()) stage.run_late(0, bands.vectors, reported, rig.scratch());
                // The letter is read after the stage has run, and 'e' means that early levelling
                // is back while late gains still serve the audio inside the delay.
                seen += stage.runs_late() ? 'L' : !stage.runs_early() ? '-' : stage.has_late_gains() ? 'e' : 'E';
            }
            // For a hold of 2 this reads E--LLeeEE-L. Going late, the stage pauses while audio
            // levelled early drains from the delay, or it would be levelled twice. Going early,
            // the late gains go on for audio that entered unlevelled. After the block with the
            // leveller off, late levelling starts without a pause, as nothing levelled early is
            // waiting.
            EXPECT_EQ(seen, "E" + std::string(hold, '-') + "LL" + std::string(hold, 'e') + "EE-L") << rate;
        }
    }
}

// Ahead of it, the enhancer and the surround boost judge levels by its last gain. A fresh start has none.
TEST(CoreLeveler, AClearForgetsItsLastGain) {
    Rig rig;
    open_bare(rig);
    switch_leveler_on(rig);
    tav_gmx_volume_leveler_amount_set(rig, 10);
    rig.run(Audio(2, white_noise(rig.seconds(10), -50, 2)));
    const tav_gmx_instance& core = *rig;
    // A gain well above zero has to be there first, or the check after the clear would prove
    // nothing.
    ASSERT_GT(core.leveler.output_gain, log_gain_from_db(6));
    tav_gmx_clear(rig);
    // Read with no block run in between, so the clear itself has to reset the gain.
    EXPECT_EQ(core.leveler.output_gain, 0.0f);
}

}  // namespace
}  // namespace tav::test
