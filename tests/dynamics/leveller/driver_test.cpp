// The leveller, the equalizer and the modeler together, on band levels.
#include "dynamics/leveller/driver.h"

#include <gtest/gtest.h>

#include "base/subnormal_guard.h"
#include "support/memory.h"

namespace tav {
namespace {

// Runs the whole leveller chain on made-up band levels instead of audio and checks the gains it
// writes. A test sets requests on Driver's public members; play commits them once, then steps
// block by block and averages the gains of channel 0. Time is counted in blocks, 187.5 to the
// second at 48000 Hz and rounded up here. The state lives on between play calls, so a test builds
// a history by playing one programme after another. Gains and levels are fractions of 130 dB
// inside and decibels in the tests.
constexpr int kSecond = 188;  // blocks
constexpr uint32_t kMidBand = 8;

// Levels in dB: all bands together, and the rise from one band to the next.
struct Programme {
    float level;
    float tilt = 0;
    bool is_lively = true;        // a peak moves through the bands, as notes would
    float other_channels = -260;  // relative to channel 0
};

// Owns all that the process call needs. Requests take effect at the next play, while steering,
// volume_db and gains are read directly in each step.
class Driver {
public:
    explicit Driver(uint32_t rate = 48000, uint32_t channels = 2)
        : layout_(band_layout(rate)),
          tuning_(for_base_rate(rate, kLevelerTuning32k, kLevelerTuning44k, kLevelerTuning48k)),
          storage_(channels, layout_.band_count) {
        tav_gmx_pvt_zv_params_init(&params, layout_.band_centres.data(), layout_.band_count);
        // Done in the body because the state is placed in memory_, which is declared after the
        // members of the initialiser list.
        state_ = TAV_GMX_PVT_volume_and_ieq_init(&tuning_, channels, layout_.band_count, memory_.get());
    }

    Driver& with_leveler() {
        params.leveler_enable.request(true);
        params.compressor_enable.request(true);
        return *this;
    }

    // Returns the mean gains of channel 0 in dB over the last half.
    BandArray play(const Programme& programme, int blocks) {
        const SubnormalGuard guard;
        // The system controls are brought up to date first, since the commit of the leveller
        // parameters reads them.
        tav_gmx_pvt_sysgains_update_control(&system);
        commit_leveler_params(params, system, layout_.band_count, preset_);
        BandArray mean{};
        for (int left = blocks; left > 0; --left) {
            step(programme);
            // Averages the last (blocks + 1) / 2 blocks and lets the earlier ones only advance the
            // state. For 25 blocks that is 13, for one block the block itself; with zero blocks
            // only the commit happens.
            if (left > (blocks + 1) / 2) continue;
            for (uint32_t b = 0; b < layout_.band_count; ++b) mean[b] += gain_db(0, b) / ((blocks + 1) / 2);
        }
        return mean;
    }

    float gain_db(uint32_t channel, uint32_t band) const { return 130 * storage_.vectors.gains.rows[channel][band]; }

    tav_gmx_pvt_zv_params params;
    tav_gmx_pvt_sysgains system;
    LevelerSteering steering{};
    float volume_db = 0;
    LevelerGains gains{};
    tav_gmx_pvt_band_gain_accumulator reported{};

private:
    void step(const Programme& programme) {
        const BandVectors& vectors = storage_.vectors;
        // Every 20 blocks the peak moves on by 7 bands: 0, 7, 14, 5, 12 and so on. As 7 and 16
        // share no factor, it visits bands 0 to 15 before it repeats.
        const uint32_t note = block_++ / 20 * 7 % 16;
        for (uint32_t channel = 0; channel < vectors.levels.channels; ++channel) {
            for (uint32_t b = 0; b < layout_.band_count; ++b) {
                const float peak = !programme.is_lively ? 0 : b == note ? 11 : -4;
                // Twenty bands of equal power add 10 * log10(20) = 13 dB, so subtracting 13 makes
                // level the total of a flat programme. One band at +11 and nineteen at -4 add up
                // to nearly the same power. The tilt turns about 9.5, the middle of twenty bands.
                const float db = programme.level - 13 + programme.tilt * (b - 9.5f) + peak;
                vectors.levels.rows[channel][b] =
                    std::max((channel == 0 ? db : db + programme.other_channels) / 130, kLogSilence);
                vectors.gains.rows[channel][b] = 0;
            }
        }
        // Pending, applied and the reported gains are handed over afresh for each block. The
        // output gain is left alone, because it carries over from block to block.
        gains.pending = volume_db / 130;
        gains.applied = 0;
        reported = {};
        tav_gmx_volume_and_ieq_process(&system, &params, state_, &tuning_, &preset_, &steering, &vectors, &reported,
                                       &gains, scratch_.get());
    }

    const tav_gmx_pvt_band_layout& layout_;
    const tav_gmx_pvt_volume_and_ieq_tuning& tuning_;
    BandVectorStorage storage_;
    test::Memory memory_{TAV_GMX_PVT_volume_and_ieq_query_memory()};
    test::Memory scratch_{TAV_GMX_PVT_volume_and_ieq_query_scratch()};
    tav_gmx_pvt_volume_and_ieq_state* state_;
    tav_gmx_pvt_ieq_preset preset_{};
    uint32_t block_ = 0;
};

TEST(LevelerDriver, BringsProgrammesTowardTheTargetAlikeAtEveryRate) {
    for (const auto& [level, gain] : {std::pair(-45.0f, 13.0f), {-25.0f, 0.0f}, {-5.0f, -14.0f}}) {
        for (const auto& [rate, channels] : {std::pair(48000u, 2u), {44100u, 3u}, {32000u, 2u}}) {
            Driver driver(rate, channels);
            EXPECT_NEAR(driver.with_leveler().play({level}, 2 * kSecond)[kMidBand], gain, 2) << level << " " << rate;
            // The reported value is in sixteenths of a decibel, rounded down. The offset of 0.5
            // with a tolerance of 0.501 accepts values from one step below the gain up to the gain
            // itself.
            EXPECT_NEAR(driver.reported[kMidBand], 16 * driver.gain_db(0, kMidBand) - 0.5, 0.501);
        }
    }
}

TEST(LevelerDriver, TheAmountAndTheCompressorSetTheCut) {
    const auto cut_of = [](int32_t amount, bool compressor) {
        Driver driver;
        driver.with_leveler().params.leveler_amount.request(amount);
        driver.params.compressor_enable.request(compressor);
        return -driver.play({-5}, kSecond)[kMidBand];
    };
    EXPECT_GT(cut_of(7, true), cut_of(0, true) + 3);
    EXPECT_GT(cut_of(10, true), cut_of(7, true) + 2);
    // Without the compressor the same loud programme is cut by only 0.75 dB, so nearly all of the
    // cut above comes from the compressor.
    EXPECT_NEAR(cut_of(7, false), 0.75, 0.1);
}

TEST(LevelerDriver, ASuddenLoudPassageIsCaughtAtOnceAndHissIsNotRaised) {
    Driver driver;
    EXPECT_GT(driver.with_leveler().play({-35}, 4 * kSecond)[kMidBand], 5);
    EXPECT_GT(driver.gains.output * 130, 3) << "the AGC has taken the boost over";
    // Eight blocks are about 43 ms, and the mean covers the last four. The boost built up over
    // four seconds has to turn into a cut within that time.
    EXPECT_LT(driver.play({-5}, 8)[kMidBand], -5);

    EXPECT_LT(Driver().with_leveler().play({-85}, kSecond)[kMidBand], 1);
}

TEST(LevelerDriver, ABoostIsHeldThroughAPauseOfUpToFiveSeconds) {
    Driver driver;
    driver.with_leveler().play({-45}, 2 * kSecond);
    // A fade, since a sudden drop would be a program change.
    for (float level = -46; level > -80; --level) driver.play({level, 0, false}, 2);
    // The mean covers the last half of the three seconds, so it shows the gain 1.5 to 3 seconds
    // into the pause. The next call averages from 5.5 to 8 seconds, after the hold has ended.
    const float held = driver.play({-80, 0, false}, 3 * kSecond)[kMidBand];
    EXPECT_GT(held, 4);
    EXPECT_LT(driver.play({-80, 0, false}, 5 * kSecond)[kMidBand], held / 2);
}

TEST(LevelerDriver, SteeringSetsThePaceOfTheRelease) {
    const auto gain_after_drop = [](float weight) {
        Driver driver;
        driver.steering.enables.leveler = true;
        driver.steering.values.leveler_weight = weight;
        // At -25 dB the gain settles near zero, so what is measured after the drop to -40 is the
        // release alone. A weight of zero must freeze it.
        driver.with_leveler().play({-25}, kSecond);
        return driver.play({-40}, 2 * kSecond)[kMidBand];
    };
    EXPECT_NEAR(gain_after_drop(0), 0, 0.1);
    EXPECT_GT(gain_after_drop(1), 2);
}

TEST(LevelerDriver, ALongSilenceIsFlaggedOnceAndTheNextProgrammeIsLearntAfresh) {
    Driver driver;
    driver.with_leveler().play({-5}, 2 * kSecond);
    int flags = 0;
    for (int block = 0; block < kSecond; ++block) {
        // One block per call, because the flag has to be read after each block. Counting exactly
        // one proves that it is raised for a single block and not for as long as the silence
        // lasts.
        driver.play({-130}, 1);
        flags += driver.params.leveler_silence_flag;
    }
    EXPECT_EQ(flags, 1);
    EXPECT_GT(driver.play({-45}, kSecond)[kMidBand], 5);
}

TEST(LevelerDriver, CutsGoIntoTheBandsAndBoostsStayPending) {
    const struct {
        float volume, out_target, band_gain, pending, applied, output;
    } cases[] = {{-12, -20, -12, 0, -12, 0}, {6, -20, 0, 6, 0, 0}, {0, -30, -10, 0, 0, -10}, {-3, -10, -3, 10, -3, 0}};
    for (const auto& c : cases) {
        Driver driver;
        driver.params.ieq_enable.request(true);
        // An amount of zero keeps the processing switched on but adds no gain of its own, so just
        // the volume and the target difference show.
        driver.params.ieq_amount.request(0);
        driver.system.leveler_out_target.request(c.out_target / 130);
        driver.volume_db = c.volume;
        EXPECT_NEAR(driver.play({-25}, 2)[kMidBand], c.band_gain, 0.01);
        EXPECT_NEAR(driver.gains.pending * 130, c.pending, 1e-4);
        EXPECT_NEAR(driver.gains.applied * 130, c.applied, 1e-4);
        EXPECT_NEAR(driver.gains.output * 130, c.output, 1e-4);
    }

    // With no stage enabled the volume is passed on as pending, the bands stay at zero and the
    // output gain is not touched.
    Driver off;
    off.volume_db = -13;
    off.gains.output = 0.5f;
    EXPECT_EQ(off.play({-25}, 2)[kMidBand], 0);
    EXPECT_EQ(off.gains.pending, -0.1f);
    EXPECT_EQ(off.gains.output, 0.5f);
}

TEST(LevelerDriver, TheInputTargetSlewsAt48DecibelsASecond) {
    Driver driver;
    // The first block makes the driver take the old target of -20 dB, so the new one is approached
    // and not adopted outright.
    driver.with_leveler().play({-25}, 1);
    driver.system.leveler_in_target.request(-40 / 130.0f);
    driver.system.changed = true;
    driver.play({-25}, 25);
    // 48 dB a second is 48 / 187.5 = 0.256 dB a block, and 25 blocks take -20 to -26.4. The way to
    // -40 needs 79 blocks; the 85 played in all must end on the target exactly, without overshoot.
    EXPECT_NEAR(driver.params.smoothed_target * 130, -26.4, 1e-3);
    driver.play({-25}, 60);
    EXPECT_EQ(driver.params.smoothed_target, -40 / 130.0f);
}

TEST(LevelerDriver, ACustomProfileReplacesTheCurveAndABadOneLeavesNoTrace) {
    Driver driver;
    driver.with_leveler().params.custom_drc_valid = true;
    // Both points of each side lie on the edge of the null band, so the segments have no length,
    // and some times are zero or negative. An infinite value from this would stay in the smoothers
    // and spoil the good profile that follows.
    driver.params.custom_drc_profile = {-20, 2, {{0, 5}, {0, 9}}, 0, 0, 2, {{0, -5}, {0, -9}}, 0, 20000, -5, 0};
    driver.play({-25}, 50);
    driver.params.custom_drc_profile = {-20, 1, {{-12, 3}, {}}, -5, 0, 1, {{5, -4}, {}}, 10, 100, 5, 40};
    // -45 lies 25 dB below the reference of -20, beyond the point at -12, so its gain of 3 holds.
    // -5 lies 15 above, beyond the point at 5, which gives -4.
    EXPECT_NEAR(driver.play({-45}, 2 * kSecond)[kMidBand], 3, 1);
    EXPECT_NEAR(driver.play({-5}, kSecond)[kMidBand], -4, 1);
    EXPECT_NEAR(driver.gains.output, 0, 1e-6);
}

TEST(LevelerDriver, ACustomProfileSetsTheAttackButCannotBoostPastTwoDoublings) {
    const auto gain_after_step = [](int32_t attack_ms, float from, float to) {
        Driver driver;
        driver.with_leveler().params.custom_drc_valid = true;
        driver.params.custom_drc_profile = {-20, 1, {{-12, 40}}, -5, 0, 1, {{5, -10}}, attack_ms, 100, attack_ms, 40};
        driver.play({from}, kSecond);
        return driver.play({to}, 20)[kMidBand];
    };
    // At -25 the programme is 5 dB below the reference, on the edge of the null band, so each step
    // starts from a gain of zero. Twenty blocks are about 107 ms: plenty for an attack of 5 ms,
    // hardly a start for one of 2000 ms.
    EXPECT_NEAR(gain_after_step(5, -25, -5), -10, 1);
    EXPECT_NEAR(gain_after_step(2000, -25, -5), 0, 1);
    // The curve asks for 40 dB here, but no more than 20 may arrive.
    EXPECT_NEAR(gain_after_step(5, -40, -40), 17, 3);
}

TEST(LevelerDriver, ASteadyHumIsLeftSoftWhileAProgrammeIsRaised) {
    const auto run = [](const Programme& programme, bool suppress_noise) {
        Driver driver;
        driver.steering.suppress_noise = suppress_noise;
        driver.steering.values.leveler_noise_weight = 1;
        // A volume of 9 dB leaves a pending boost, so the test also sees whether that is held back
        // for noise.
        driver.volume_db = 9;
        const float gain = driver.with_leveler().play(programme, 3 * kSecond)[kMidBand];
        return std::pair(gain, driver.gains.pending * 130);
    };
    const Programme hum = {-62, -1.7f, false};
    const auto [gain, boost] = run(hum, true);
    EXPECT_LT(gain, run(hum, false).first - 6);
    EXPECT_LT(boost, 6);
    // Compared without tolerance: on a lively programme the suppression must not change a single
    // bit.
    EXPECT_EQ(run({-35, -1.7f}, true), run({-35, -1.7f}, false));
}

TEST(LevelerDriver, OnlyWhatIsTiltedLikeNoiseAndFollowsNoProgrammeCountsAsNoise) {
    const auto weight_of = [](float tilt, int programme_seconds) {
        Driver driver;
        driver.with_leveler().steering.suppress_noise = true;
        driver.steering.values.leveler_noise_weight = 1;
        driver.play({-62, tilt, false}, 10);  // the history starts with the first noise floor
        // With zero seconds this plays no block, and the noise then has no loud programme in its
        // history but the short fade.
        driver.play({-30, tilt}, programme_seconds * kSecond);
        for (float level = -31; level > -62; --level) driver.play({level, tilt, false}, 2);
        driver.play({-62, tilt, false}, 2 * kSecond);
        // The weight is near one for a programme and falls for noise. The falling tilt alone is
        // not enough: after ten seconds of programme the same sound counts as its tail.
        return driver.gains.noise_weight;
    };
    EXPECT_LT(weight_of(-1.7f, 0), 0.4);
    EXPECT_GT(weight_of(1.7f, 0), 0.95);
    EXPECT_GT(weight_of(-1.7f, 10), 0.95);
}

TEST(LevelerDriver, TheEqualizerFollowsItsPresetAmountAndSteering) {
    const auto treble_over_bass = [](float tilt, tav_gmx_db16 preset_treble, float amount, float weight) {
        Driver driver;
        driver.params.ieq_enable.request(true);
        driver.params.ieq_amount.request(amount);
        driver.steering.enables.ieq = true;
        driver.steering.values.ieq_weight = weight;
        const int32_t frequencies[] = {1000, 4000};
        const tav_gmx_db16 gains[] = {0, preset_treble};
        request_ieq_bands(driver.params, kBands48k.band_centres.data(), kMaxBands, 2, frequencies, gains);
        const BandArray result = driver.play({-20, tilt, false}, 20);
        // The difference of two bands cancels any gain common to all, leaving the tonal
        // correction.
        return result[15] - result[5];
    };
    const float dull = treble_over_bass(-1, 0, 1, 1);
    EXPECT_GT(dull, 6);
    EXPECT_LT(treble_over_bass(1, 0, 1, 1), -4);
    // The preset is in sixteenths of a decibel, so -96 asks for 6 dB less treble, and at least 3
    // of them must show.
    EXPECT_LT(treble_over_bass(-1, -96, 1, 1), dull - 3);
    EXPECT_NEAR(treble_over_bass(-1, 0, 0.5f, 1), dull / 2, 0.5);
    EXPECT_NEAR(treble_over_bass(-1, 0, 1, 0), 0, 0.1);
}

TEST(LevelerDriver, TheEqualizerLeavesADecayAloneButTakesANewPresetAtOnce) {
    Driver driver;
    driver.params.ieq_enable.request(true);
    const float settled = driver.play({-20, 0, false}, 2 * kSecond)[15];
    // The treble falls away without a new preset. An equalizer that followed the spectrum here
    // would lift band 15 as the sound dies down.
    const float decayed = driver.play({-20, -1, false}, kSecond / 2)[15];
    EXPECT_NEAR(decayed, settled, 0.5);

    const int32_t frequencies[] = {1000, 4000};
    const tav_gmx_db16 gains[] = {0, 96};
    request_ieq_bands(driver.params, kBands48k.band_centres.data(), kMaxBands, 2, frequencies, gains);
    // A single block is played, so the gain can rise by 2 dB only if the new preset bypasses the
    // slow smoothing.
    EXPECT_GT(driver.play({-20, -1, false}, 1)[15], decayed + 2);
    EXPECT_NEAR(driver.reported[15] / (16 * driver.gain_db(0, 15)), 2, 0.3) << "it is shown at double weight";
}

TEST(LevelerDriver, TheModelerKeepsTheBassAtLowVolumeAndMutesAtTheBottom) {
    const auto gains_at = [](float volume, float postgain) {
        Driver driver;
        driver.params.modeler_enable.request(true);
        driver.system.postgain.request(postgain / 130);
        driver.volume_db = volume;
        return driver.play({-20, 0, false}, 2);
    };
    const BandArray inside = gains_at(-30, 0);
    // The same 30 dB of attenuation, now applied outside. The modeler must still shape the bands
    // for it but must not apply it, so the bands differ from those above by exactly 30 dB.
    const BandArray outside = gains_at(0, -30);
    EXPECT_NEAR(inside[kMidBand], -30, 1.5);
    EXPECT_GT(inside[1], inside[kMidBand] + 5);
    EXPECT_NEAR(inside[19] - inside[12], 3.5, 1) << "the masking correction halves the lift of the treble";
    for (uint32_t b = 0; b < kMaxBands; ++b) EXPECT_NEAR(outside[b], inside[b] + 30, 0.01);
    EXPECT_NEAR(gains_at(0, 10)[1], 0, 0.01);
    // -130 dB is the whole range of the log scale. The map of the volume reaches this end at -108
    // dB, so -110 is muted.
    EXPECT_EQ(gains_at(-110, 0)[kMidBand], -130);
}

TEST(LevelerDriver, TheModelerJudgesAllChannelsTogetherAndHeedsItsCalibration) {
    const auto gains_of = [](const Programme& programme, float calibration) {
        Driver driver(48000, 3);
        driver.params.modeler_enable.request(true);
        driver.system.modeler_calibration.request(calibration / 130);
        driver.volume_db = -30;
        return driver.play(programme, 2);
    };
    const Programme in_one = {-30, 0, false};
    // Three equal channels add 10 * log10(3) = 4.77 dB, so at -34.77 each they have the same total
    // as one channel at -30.
    const Programme in_three = {-34.77f, 0, false, 0};
    EXPECT_NEAR(gains_of(in_three, 0)[1], gains_of(in_one, 0)[1], 0.1);
    EXPECT_LT(gains_of(in_one, 20)[1], gains_of(in_one, 0)[1] - 3) << "a louder device needs less bass";
}

}  // namespace
}  // namespace tav
