// The leveller's stages one at a time, against closed formulas and values worked out by hand.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "dynamics/leveller/driver.h"
#include "dynamics/leveller/loudness_curves.h"
#include "dynamics/leveller/specific_loudness.h"
#include "dynamics/leveller/volume_modeler.h"
#include "support/memory.h"
#include "support/signals.h"

namespace tav {
namespace {

// Tests the leveller's building blocks without the driver: tuning tables, loudness model, gain
// curves, profile conversion, histogram, AGC, scene analysis, channel linking, equalizer preset
// and volume map. The stages keep their state in memory that the caller provides, so the helpers
// Slots and AgcRig hold that memory next to the objects built in it. Most inputs are the same in
// all bands or nearly so, which lets the expected values be worked out by hand. Levels are on a
// log scale where 1 stands for 130 dB, and block counts refer to the 48000 Hz tuning.
const tav_gmx_pvt_volume_and_ieq_tuning& kTuning = kLevelerTuning48k;

// The position x is the distance from the curve's reference level, with louder being positive. The
// result is the gain to add, so it is positive on the boost side and negative on the cut side.
float curve_at(const tav_gmx_pvt_drc_curve& curve, double x) { return TAV_GMX_PVT_compressor_calcscale(x, &curve); }

TEST(LevelerTuning, TheOtherRatesHaveTheSameTimesInSeconds) {
    const auto& at_32k = kLevelerTuning32k;
    const auto& at_44k = kLevelerTuning44k;
    // A block is 256 samples, so there are 125 a second at 32000 Hz against 187.5 at 48000 Hz. A
    // step scales by 1.5: target_step * 130 = 0.384 dB, times 125 is 48 dB a second. A weight w
    // becomes 1 - (1 - w)^1.5, which takes the fast rising input from 0.38915 to 0.52258.
    const std::pair<float, double> cases[] = {{at_32k.loudness_params.fast.fall_limit, -0.0123499501},
                                              {at_32k.loudness_params.fast.rising.input, 0.522579253},
                                              {at_44k.loudness_params.normal.falling.input, 0.0487836823},
                                              {kTuning.gain_calc_params[19].rising.input, 0.2852652},
                                              {at_44k.asa_event_params.skew_coef, 0.9392671},
                                              {at_32k.asa_reset_params.drop_threshold, 2.9230769},
                                              {at_44k.asa_reset_params.quiet_limit, 44},
                                              {at_44k.agc_params.hold_blocks, 344},
                                              {at_44k.agc_params.hist_time_step, 0.058049887},
                                              {at_32k.agc_params.rise_time, -0.0052877124},
                                              {at_32k.leveler_params.timing.fast_attack, 0.0625},
                                              {at_44k.leveler_params.attack_exponent, -0.00580498856},
                                              {at_32k.leveler_params.smoother.norm[18], 0.4607263},
                                              {at_32k.ieq_smoother.norm[9], 0.2993141},
                                              {at_44k.time_scale, -2544.9141},
                                              {at_32k.target_step, 0.0029538462}};
    // The ratio is compared, since the values range from thousandths to thousands and an absolute
    // tolerance would not suit them all.
    for (const auto& [value, expected] : cases) EXPECT_NEAR(value / expected, 1, 2e-6) << expected;
}

TEST(LoudnessModel, TheInverseUndoesTheTransformInEveryBand) {
    // The sweep starts just above -0.25, where the loudness turns inaudible and the level can no
    // longer be recovered.
    for (float level = -0.24f; level < 1; level += 0.0173f) {
        const BandArray excitation = in_all_bands(level);
        BandArray specific, back;
        TAV_GMX_PVT_ldn_specific_loudness_transform(kMaxBands, excitation.data(), specific.data());
        TAV_GMX_PVT_ldn_excitation_transform(kMaxBands, specific.data(), back.data());
        for (const float x : back) ASSERT_NEAR(x, level, 1e-6);
    }
    EXPECT_EQ(TAV_GMX_PVT_ldn_calc_specific_loudness(0, -0.25f), kInaudible);
    for (uint32_t c = 0; c < kLoudnessClasses; ++c) {
        // The count serves as the index of the last entry, so the table has one entry more than
        // the count says. Levels of 1 and above must stop at that entry and not read past it.
        const float top = TAV_GMX_PVT_AP_LDN_SL_TABLE_PTRS[c][TAV_GMX_PVT_A_LDN_NUM_SL_TABLE_VALS[c]];
        for (const float level : {1.0f, 1.2f, 50.0f}) EXPECT_EQ(TAV_GMX_PVT_ldn_calc_specific_loudness(c, level), top);
    }
}

TEST(LoudnessModel, BandsAddInSoneAndHolesAreFilled) {
    const auto wideband = [](const BandArray& excitation) {
        BandArray specific;
        TAV_GMX_PVT_ldn_specific_loudness_transform(kMaxBands, excitation.data(), specific.data());
        double sone = 0;
        // Loudness is stored as a logarithm that grows by kLoudnessDoubling when the sone value
        // doubles, so it has to be turned back into sone before the bands can be added.
        for (const float loudness : specific) sone += std::exp2(loudness / kLoudnessDoubling);
        const float measured = TAV_GMX_PVT_ldn_wb_loudness_transform(kMaxBands, excitation.data(), specific.data());
        return std::pair(measured / kLoudnessDoubling, std::log2(2 * sone));
    };
    BandArray excitation;
    for (uint32_t b = 0; b < kMaxBands; ++b) excitation[b] = -TAV_GMX_PVT_A_LDN_PF_AVG_EX_DB[b];
    const auto [full, summed] = wideband(excitation);
    EXPECT_NEAR(full, summed, 0.1);

    // Bands 10 and up drop below the audible limit of -0.25. The model must then give more than
    // the plain sum of what is left, yet less than the full spectrum. Both margins are in
    // doublings of loudness.
    std::fill(excitation.begin() + 10, excitation.end(), -0.4f);
    const auto [low_passed, low_passed_sum] = wideband(excitation);
    EXPECT_GT(low_passed, low_passed_sum + 0.3);
    EXPECT_LT(low_passed, full - 0.3);
}

TEST(LoudnessModel, OnsetsTakeTheFastRecordAndFallsAreBounded) {
    const auto& [fast, normal] = kTuning.loudness_params;
    const float in[] = {0.06f, 0.08f, 0.5f, -0.01f, -1.0f};
    // The threshold is 10 / 130 = 0.077, so 0.06 takes the normal weight and 0.08 the fast one.
    // For 0.5 the lag is capped at 0.0508 and the rest is taken at once. A fall of 0.01 moves by
    // 4.5 percent, but for a fall of 1 the step stops at 0.00247.
    const float expected[] = {0.06f * 0.137458f, 0.08f * 0.38915f, 0.5f - 0.0508219f, -0.000449105f, -0.00246999f};
    const std::vector fasts(5, fast), normals(5, normal);
    // Equal records for all five entries must give the same result whether the first record is
    // shared or each entry uses its own.
    for (const bool shared : {true, false}) {
        float out[5] = {};
        TAV_GMX_PVT_ldn_smoothing_process(in, 5, false, shared, fasts.data(), normals.data(), 10 / 130.0f, out);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(out[i], expected[i], 1e-6) << i;
    }
}

TEST(DrcCurve, BuiltInCurvesHaveTheirShapeAndNoSteps) {
    const auto& leveler = TAV_GMX_PVT_A_TAV_GMX_LVL_DRC_COMP;
    const auto& agc = TAV_GMX_PVT_A_TAV_GMX_AGC_COMP;
    EXPECT_FLOAT_EQ(leveler[0].cut_offset, 0.008821146f);
    EXPECT_FLOAT_EQ(leveler[3].boost_offset, -0.019323267f);
    EXPECT_FLOAT_EQ(leveler[9].cut_offset, 0.011538689f);
    EXPECT_FLOAT_EQ(leveler[10].cut_knee_quadratic, -36.15716f);
    EXPECT_FLOAT_EQ(leveler[10].boost_knee_quadratic, 32.541447f);
    EXPECT_FLOAT_EQ(agc[8].boost_knee_quadratic, 65.07581f);
    EXPECT_EQ(agc[8].cut_knee_exponent, 7);
    EXPECT_EQ(agc[9].cut_knee_quadratic, 0);
    EXPECT_EQ(curve_at(agc[10], -0.5), 0.12886591f);
    for (const auto* table : {&leveler, &agc}) {
        for (const auto& curve : *table) {
            EXPECT_EQ(curve_at(curve, 0), 0);
            for (double x = -0.2; x < 0.1; x += 0.001) {
                // The difference must lie between 0 and 0.001. The gain thus never rises with the
                // level, and it never falls faster than the level rises, so louder input cannot
                // come out softer.
                ASSERT_NEAR(curve_at(curve, x) - curve_at(curve, x + 0.001), 0.0005, 0.000501) << x;
            }
        }
    }
}

// Turns a profile into curve, timing and target with the 48000 Hz time scale.
struct Converted {
    explicit Converted(const tav_gmx_drc_profile& profile) {
        TAV_GMX_PVT_tav_gmx_convert_drc_params(&profile, kTuning.time_scale, &curve, &timing, &target);
    }

    // The factor converts a decibel of the profile into curve units. It is applied on the way in
    // and taken out again, so the tests can stay in decibels.
    double gain_db(double level_db) const { return curve_at(curve, level_db * 0.003429012) / 0.003429012; }

    tav_gmx_pvt_drc_curve curve;
    tav_gmx_pvt_leveler_timing timing;
    float target;
};

TEST(DrcProfile, TheCurvePassesThroughItsPointsAndTimesAreQuantised) {
    // The null band runs from -2 to 3 dB around the reference of -40. Boost points lie at -12 and
    // -32, cut points at 13 and 33, all relative to that reference.
    tav_gmx_drc_profile profile = {-40, 2, {{-12, 4}, {-32, 12}}, -2, 3, 2, {{13, -5}, {33, -23}}, 12, 79, 5, 39};
    const Converted two(profile);
    for (const auto& [level, gain] :
         {std::pair(-50, 12.0), {-22, 8}, {-7, 2}, {0, 0}, {8, -2.5}, {23, -14}, {60, -23}}) {
        EXPECT_NEAR(two.gain_db(level), gain, 1e-4) << level;
    }
    EXPECT_NEAR(two.target * 130, -31, 1e-4);
    const auto weight = [](double seconds) { return std::exp2(-std::log(2) / (seconds * 187.5)); };
    // The profile ends with the times 12, 79, 5 and 39, but the weights match 0.01, 0.04 and 0.02
    // seconds. A time therefore does not come back exactly as it was given.
    EXPECT_NEAR(two.timing.attack, weight(0.01), 1e-3);
    EXPECT_NEAR(two.timing.release, weight(0.04), 1e-3);
    EXPECT_NEAR(two.timing.accelerated_fast_release, weight(0.02 * 0.33), 1e-3);

    profile.boost_point_count = 1;
    // A negative count has to act as no points at all, which leaves the loud side without a cut.
    profile.cut_point_count = -1;
    EXPECT_NEAR(Converted(profile).gain_db(-50), 4, 1e-4);
    EXPECT_EQ(Converted(profile).gain_db(60), 0);

    profile.boost_point_count = 2;
    // Both boost points now sit on the edge of the null band, so neither line has any length. The
    // curve has to jump to the last point's gain of 12 instead of dividing by zero.
    profile.boost_points[1].level = profile.boost_points[0].level = profile.null_band_bottom;
    EXPECT_NEAR(Converted(profile).gain_db(-50), 12, 1e-4);
}

TEST(DrcProfile, NoProfileGivesAnUnstableWeightOrAnInfiniteGain) {
    // Extremes and the values around zero meet in random combinations, so that negated, subtracted
    // and divided fields hit their edge cases. The seed is fixed, which makes a failure
    // repeatable.
    constexpr int32_t kValues[] = {INT_MIN, -10240, -1, 0, 1, 2, 4, 10239, 10240, INT_MAX};
    test::Random random(1);
    for (int round = 0; round < 500; ++round) {
        std::array<int32_t, 17> words;
        for (int32_t& word : words) word = kValues[random.next() % std::size(kValues)];
        // The profile is exactly 17 integers, and bit_cast stops compiling if a field is added,
        // which points to the array size here.
        const Converted converted(std::bit_cast<tav_gmx_drc_profile>(words));
        for (const float weight : std::bit_cast<std::array<float, 6>>(converted.timing)) {
            // A weight is the share of the old value kept in each block. At one or above the
            // smoother would never settle, so the bounds are strict.
            ASSERT_TRUE(weight > 0 && weight < 1) << weight;
        }
        for (const float x : {-1.0f, -0.001f, 0.0f, 0.005f, 1.0f}) {
            ASSERT_TRUE(std::isfinite(curve_at(converted.curve, x)));
        }
    }
}

TEST(LoudnessHistogram, KeepsTheWeightiestOfEachPeriodAndForgetsTheOldest) {
    // The half steps put both values midway between whole steps of 1/140, so that rounding cannot
    // push them into a neighbouring bin.
    const float first = 0.5688925f + 10.5f / 140;
    const float second = 0.5688925f + 30.5f / 140;
    tav_gmx_pvt_loudness_histogram histogram;
    const auto offer = [&](int candidates, float value, float weight) {
        while (candidates-- > 0) TAV_GMX_PVT_hist_add_element(&histogram, &kTuning.agc_params, value, weight);
    };
    offer(1, first, 0.9f);
    // These make nine candidates, one short of a period of ten, so nothing is in the histogram
    // yet. The tenth closes the period, and the first value wins with its weight of 0.9 although
    // it came up once against nine times.
    offer(8, second, 0.5f);
    EXPECT_EQ(TAV_GMX_PVT_hist_get_probability(&histogram, first), 0);
    offer(1, second, 0.5f);
    EXPECT_NEAR(TAV_GMX_PVT_hist_get_probability(&histogram, first), 1, 1e-4);

    // Seventy-five more periods, enough to push the first value out.
    offer(750, second, 0.5f);
    EXPECT_EQ(TAV_GMX_PVT_hist_get_num_vals_in_hist(&histogram), 80u);
    EXPECT_NEAR(TAV_GMX_PVT_hist_get_probability(&histogram, first), 0, 1e-6);
    EXPECT_NEAR(TAV_GMX_PVT_hist_get_probability(&histogram, second), 1, 1e-4);
    // A loudness of 1 must be counted in the last bin and not be lost or written past the end.
    offer(20, 1.0f, 1.0f);
    EXPECT_GT(histogram.bins.back(), 0);
}

// Two channels and their sum, all of one loudness and without changes.
struct Slots {
    Slots(float wideband, float specific) {
        TAV_GMX_PVT_sone_buffer_init(&sone, 3, kMaxBands, memory.get());
        for (int slot = 0; slot < 3; ++slot) {
            sone.records[slot].wideband = wideband;
            std::fill_n(sone.records[slot].specific, kMaxBands, specific);
            // The accumulators hold the changes, so zeros mean a steady sound.
            std::fill_n(sone.accumulators[slot], kMaxBands, 0.0f);
        }
    }

    test::Memory memory{TAV_GMX_PVT_sone_buffer_query_memory(3, kMaxBands)};
    tav_gmx_pvt_sone_buffer sone{};
};

// An AGC on two channels whose every value is the same loudness.
class AgcRig {
public:
    // The share of the way to `loudness` that the overall value covers.
    float approach(float loudness, int blocks, float attack_weight, float release_weight) {
        const Slots current(loudness, loudness);
        // A reference, so that it shows the new value after the loop, while from keeps a copy of
        // the start. A second call on the same rig measures from where the first one ended.
        const float& followed = state->agc_loudness[2].wideband;
        const float from = followed;
        while (blocks-- > 0) {
            TAV_GMX_PVT_agc_calc_loudness(state, &kTuning.agc_params, attack_weight, release_weight, 1, 2, kMaxBands,
                                          &current.sone);
        }
        return (followed - from) / (loudness - from);
    }

private:
    test::Memory memory_{TAV_GMX_PVT_agc_query_memory(2, kMaxBands)};

public:
    // Declared after memory_, because members are initialised in this order and the state is built
    // in that memory.
    tav_gmx_pvt_agc_state* state = TAV_GMX_PVT_agc_init(2, kMaxBands, memory_.get());
};

TEST(Agc, MovesAtEventsAndHurriesAwayFromAnUntypicalLoudness) {
    constexpr double kSeconds = 40 / 187.5;
    // 40 blocks are 0.213 seconds, so a time constant of 2.18 seconds covers 1 - exp(-0.0979),
    // about 9.3 percent. The slower constant of 9.29 seconds covers about 2.3 percent.
    EXPECT_NEAR(AgcRig().approach(0.9f, 40, 1, 0), 1 - std::exp(-kSeconds / 2.18), 0.01);
    EXPECT_NEAR(AgcRig().approach(0.7f, 40, 0, 1), 1 - std::exp(-kSeconds / 9.29), 0.002);
    // At the plain constant one second would cover only about 10 percent, so anything above 80
    // shows the hurry.
    EXPECT_GT(AgcRig().approach(0.7f, 187, 0, 1), 0.8) << "the histogram has seen only the new loudness";
    // A fall needs the release weight. Here just the attack weight is set, which must not move the
    // value.
    EXPECT_NEAR(AgcRig().approach(0.7f, 500, 1, 0), 0, 1e-3) << "no event";
    EXPECT_NEAR(AgcRig().approach(0.6f, 500, 1, 1), 0, 1e-3) << "a quiet passage";

    AgcRig steady;
    // Two seconds without any event are still within the hold. The next call goes on from the same
    // state, where the lasting rise begins to count.
    EXPECT_NEAR(steady.approach(0.9f, 375, 0, 0), 0, 1e-3);
    EXPECT_GT(steady.approach(0.9f, 600, 0, 0), 0.3) << "a lasting rise does not wait for an event";
}

TEST(SceneAnalysis, SilenceAndDeepDropsAreProgramChanges) {
    test::Memory memory(TAV_GMX_PVT_asa_reset_query_memory(kMaxBands));
    auto* state = TAV_GMX_PVT_asa_reset_init(&kTuning.asa_reset_params, kMaxBands, memory.get());
    tav_gmx_pvt_asa_reset_result result;
    // Plays a steady level and notes the number of the block, counted from one within this call,
    // with the letters of the flags raised in it. An empty string means that nothing was flagged.
    const auto run = [&](float db, int blocks) {
        std::string seen;
        for (int block = 1; block <= blocks; ++block) {
            TAV_GMX_PVT_asa_reset_process(state, &kTuning.asa_reset_params, in_all_bands(db / 130).data(), kMaxBands,
                                          false, kFullScaleTargetOffset + 20 / 130.0f, &result);
            // A bool serves as the repeat count, so each letter appears once or not at all.
            const std::string flags = std::string(result.program_change, 'C') + std::string(result.long_silence, 'S') +
                                      std::string(result.level_return, 'R');
            if (!flags.empty()) seen += std::to_string(block) + flags + " ";
        }
        return seen;
    };
    EXPECT_EQ(run(70, 48), "1CR ");
    EXPECT_NEAR(result.adapt_weight, 0.5, 0.01);
    // A drop of 19 dB passes unnoticed. The next one, of 21 dB, is a program change, reported in
    // the second block after the drop.
    EXPECT_EQ(run(51, 10), "");
    EXPECT_EQ(run(30, 10), "2C ");
    EXPECT_EQ(run(15, 10) + run(0, 46) + run(15, 10), "");
    // A silence is reported in its 47th block and once only, although it goes on to 100. The pause
    // of 46 blocks above stays just below that, so it raises no flag and no return either.
    EXPECT_EQ(run(0, 100), "47CS ");
    EXPECT_EQ(run(15, 10), "1R ");
}

TEST(SceneAnalysis, SkewnessIsThatOfTheSampleAtAnyScale) {
    // The cube of 1e-15 is below the normal range of a float, so the small peak fails if the
    // moments are formed without scaling.
    for (const float peak : {1.0f, 1e-15f}) {
        BandArray powers{};
        powers[3] = peak;
        // One peak in twenty has the population skewness 18 / sqrt(19).
        EXPECT_NEAR(TAV_GMX_PVT_asa_calculate_skewness(kMaxBands, powers.data()), 20 / (19 * std::sqrt(19)), 1e-5);
    }
    // Equal bands have no variance, and skewness would be zero divided by zero. A fixed value is
    // returned instead.
    EXPECT_EQ(TAV_GMX_PVT_asa_calculate_skewness(kMaxBands, in_all_bands(1).data()), 0.15f);
}

TEST(SceneAnalysis, OnlyPeakySpectraMakeReleaseEvents) {
    const auto weights_after_change = [](uint32_t raised_bands, float leveler_weight) {
        tav_gmx_pvt_asa_event_state state;
        tav_gmx_pvt_asa_event_result result;
        for (int block = 0; block < 102; ++block) {
            BandArray excitation = in_all_bands(0.4f);
            // The raised bands start at band 0 for 100 blocks and then jump to band 10. The
            // spectrum keeps its shape but changes place, so the event comes from the change and
            // not from a new loudness.
            std::fill_n(excitation.begin() + (block < 100 ? 0 : 10), raised_bands, 0.7f);
            TAV_GMX_PVT_asa_event_process(&state, &kTuning.asa_event_params, excitation.data(), kMaxBands,
                                          leveler_weight, block == 0, 1, &result);
            EXPECT_EQ(result.attack_weight == 0, block < 100);
        }
        return result.release_weight;
    };
    EXPECT_GT(weights_after_change(1, 1), 0.9);
    // Ten raised bands out of twenty are as many as the rest, which gives a skewness of zero and
    // hence no release.
    EXPECT_EQ(weights_after_change(10, 1), 0);
    // The spectrum is as peaky as in the first case, so here the zero comes from the leveler
    // weight.
    EXPECT_EQ(weights_after_change(1, 0), 0);
}

TEST(SceneAnalysis, TheNoiseVerdictsAreJoined) {
    const struct {
        float analysis;
        tav_gmx_pvt_asa_noise_result detected;
        float expected;
    } cases[] = {{-1, {0, 1, 0}, 1},          {-1, {0.2f, 0.5f, 0}, 0.2f},
                 {-1, {0, 0.5f, 0.5f}, 0.6f}, {0.5f, {0.8f, 0.5f, 0}, 0.6f},
                 {1, {0, 0.3f, 0}, 0.3f},     {-1, {0, 0, 0}, 0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(TAV_GMX_PVT_calc_noise_weight_gain(c.analysis, &c.detected), c.expected, 1e-6);
    }
}

TEST(Leveler, EachKindOfStepTakesItsOwnWeight) {
    constexpr tav_gmx_pvt_leveler_timing kTiming = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    const struct {
        float loudness_change, scale_change, acceleration;
        bool release_mode, long_pause, leaving_pause;
        // Rising loudness with falling scale is an attack: 0.1 up to a change of 0.04, the fast
        // 0.2 at 0.05. A falling loudness takes the release weights in the same way. Acceleration
        // blends toward the accelerated ones: 0.3 + 0.5 * (0.5 - 0.3) = 0.4 and 0.4 + 0.25 * (0.6
        // - 0.4) = 0.45. Where no timing applies, the weights 0.7, 0.8 and 0.9 of the block are
        // used.
        float weight;
    } cases[] = {{0.01f, 1, 0, false, false, false, 0.7f},     {0.01f, 1, 0, false, false, true, 0.9f},
                 {0.04f, -1, 0, false, false, false, 0.1f},    {0.05f, -1, 0, false, false, false, 0.2f},
                 {-0.04f, 1, 0, true, false, false, 0.7f},     {-0.05f, 1, 0, false, false, false, 0.7f},
                 {-0.05f, 1, 0, true, true, false, 0.8f},      {-0.05f, -1, 0, true, true, false, 0.4f},
                 {-0.01f, -1, 0, true, true, false, 0.3f},     {-0.01f, 1, 0.5f, true, false, false, 0.4f},
                 {-0.05f, 1, 0.25f, true, false, false, 0.45f}};
    for (const auto& c : cases) {
        const tav_gmx_pvt_lvl_smoothing_params block = {0.7f,           0.8f,         0.9f,
                                                        c.release_mode, c.long_pause, c.leaving_pause};
        float loudness = 0, scale = 0;
        TAV_GMX_PVT_lvl_calc_single_ts_loudness(&kTiming, &block, c.loudness_change, c.scale_change, c.acceleration,
                                                &loudness, &scale);
        // The scale starts at zero and covers 1 - weight of the change in one step, so the weight
        // can be read back from it. A failure prints the index of the case.
        EXPECT_NEAR(1 - scale / c.scale_change, c.weight, 1e-5) << &c - cases;
    }
}

TEST(Leveler, ASoftPassageGetsTheSmallestBoostOfItsSignificantBandsAndChannels) {
    Slots usual(0.8f, 0.65f);
    usual.sone.records[2].specific[0] = 0.5f;  // less than a thirtieth of the loudness
    usual.sone.records[1].wideband = 0.7f;     // less than half
    const auto linked = [&](float loudness) {
        tav_gmx_pvt_lvl_scales scales;
        // The two smallest boosts, 0.01 and 0.02, sit in a band and a channel that are too weak to
        // count, so taking either would show in the result.
        scales.fill({in_all_bands(0.05f), 0.05f});
        scales[2].bands[0] = 0.01f;
        scales[1].bands[3] = 0.02f;
        scales[0].bands[3] = 0.03f;
        scales[2].bands[5] = 0.04f;
        const Slots current(loudness, 0);
        TAV_GMX_PVT_lvl_calc_drc_scale_min(usual.sone.records, &current.sone, kMaxBands, 2, &scales);
        return std::array{scales[0].bands[9], scales[1].wideband, scales[2].bands[9]};
    };
    // Channels 0 and 1 share the minimum of 0.03 over all their bands, although it was set for
    // band 3 of channel 0 alone. The sum in slot 2 keeps a minimum of its own, 0.04 from band 5.
    EXPECT_EQ(linked(0.8f), (std::array{0.03f, 0.03f, 0.04f}));
    // The usual loudness is 0.8, so 0.81 is no longer a soft passage and every boost stays as it
    // was.
    EXPECT_EQ(linked(0.81f), (std::array{0.05f, 0.05f, 0.05f}));
}

TEST(Leveler, ChannelsAreUncoupledAsTheCompressorLeavesTheAgc) {
    const auto coupling_at = [](float loudness) {
        // The input below holds pointers into both objects, so they have to outlive the loop.
        const Slots usual(kReferenceLoudness, 0.6f);
        const Slots current(kReferenceLoudness + loudness, 0.6f + loudness);
        test::Memory memory(TAV_GMX_PVT_leveler_query_memory());
        auto* state = TAV_GMX_PVT_leveler_init(2, kMaxBands, memory.get());
        LevelerInput input{};
        input.channels = 2;
        input.bands = kMaxBands;
        input.agc_loudness = input.agc_reference = usual.sone.records;
        input.reference_loudness = kReferenceLoudness;
        input.curve = &TAV_GMX_PVT_A_TAV_GMX_AGC_COMP[10];  // takes back the whole excess
        CouplingWeights coupling{};
        // Several blocks are run so that the smoothed values settle; the coupling of the last one
        // is returned.
        for (int block = 0; block < 20; ++block) {
            TAV_GMX_PVT_leveler_process(state, &kTuning.leveler_params, &input, &coupling, &current.sone);
        }
        return coupling[1][7];
    };
    EXPECT_NEAR(coupling_at(0), 1, 1e-3);
    // The coupling fades gradually with the excess and does not switch: a quarter is left at
    // 0.0125, and nothing at 0.03.
    EXPECT_NEAR(coupling_at(0.0125f), 0.25, 1e-3);
    EXPECT_EQ(coupling_at(0.03f), 0);
}

TEST(IeqPreset, TenDecibelsDoubleABandsShare) {
    test::Memory memory(TAV_GMX_PVT_volume_and_ieq_preset_query_memory(kMaxBands));
    BandArray gains{};
    const auto* preset = TAV_GMX_PVT_volume_and_ieq_preset_init_generate(gains.data(), kMaxBands, memory.get());
    EXPECT_EQ(preset->total, 0.0390625f);
    for (const float target : preset->targets) EXPECT_FLOAT_EQ(target, 0.8f);

    gains[4] = log_gain_from_db(10);
    gains[11] = log_gain_from_db(-30);
    // Generates into the same memory, so the pointer from the first call now shows the new
    // targets.
    TAV_GMX_PVT_volume_and_ieq_preset_init_generate(gains.data(), kMaxBands, memory.get());
    EXPECT_NEAR(preset->targets[4] / preset->targets[0], 2, 1e-3);
    // At a factor of two for 10 dB, -30 dB alone would leave an eighth. The ratio above one half
    // shows the floor.
    EXPECT_GT(preset->targets[11] / preset->targets[0], 0.5) << "a weak band keeps its floor";
}

TEST(GainCalc, TheVolumeMapAndTheMaskingCorrection) {
    // The map is not a straight line: a volume of 0.25 gives 0.466 of itself and -15 / 130 gives
    // 0.478. Near the bottom the result is held just short of -1.
    for (const auto& [volume, change] : {std::pair(0.0f, 0.0f),
                                         {0.046153847f, 0.02164912f},
                                         {0.25f, 0.11643414f},
                                         {-15 / 130.0f, -0.05513115f},
                                         {-0.82f, -kAlmostOne}}) {
        EXPECT_NEAR(TAV_GMX_PVT_modeler_vlm_process(volume), change, 2e-7) << volume;
    }
    // This is -108 dB, where the result becomes exactly -1, the value for mute.
    EXPECT_EQ(TAV_GMX_PVT_modeler_vlm_process(-0.83076924f), -1.0f);

    BandArray correction;
    TAV_GMX_PVT_gain_calc_masking_correction(-0.5f, kMaxBands, correction.data());
    // Band 11 is left alone, while the top band is lowered by 0.128 * 130, about 16.7 dB.
    EXPECT_EQ(correction[11], 0);
    EXPECT_FLOAT_EQ(correction[19], -0.12845059f);
}

}  // namespace
}  // namespace tav
