// From the setters to the active values, and from those to the way a block takes through the chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/chain/decisions.h"
#include "core/chain/layout_helpers.h"
#include "core/end_chain.h"
#include "core/instance.h"
#include "core/params/control_update.h"
#include "core/rig.h"
#include "support/hybrid_block.h"

namespace tav::test {
namespace {

using Core = const tav_gmx_instance&;

// One row for each setter: `set` stores a request and `active` reads what the chain uses after the
// commit.
struct RangeCase {
    std::function<int32_t(tav_gmx_instance*, int32_t)> set;
    double (*active)(Core);
    // What is active at first, after a very large argument, after 0 and after -100000.
    std::array<double, 4> expected;
};

// The argument is pasted behind `core.`, so in `gains.pregain.active * 2080` the factor applies to
// the member's value. That factor turns a log gain, where 1 is 130 dB, back into the setters'
// sixteenths of a decibel. The lambda captures nothing and so converts to the function pointer in
// RangeCase.
#define ACTIVE(value) [](Core core) { return static_cast<double>(core.value); }

TEST(CoreControl, SettersClampAndCommit) {
    // In the first row the range is -2080 to 480, or -130 to 30 dB. A negative argument does not
    // always end at the lower limit: the cutoff frequency, the speaker angles and the start bins
    // go to their highest value, and the regulator's switch to 1. A row with four equal numbers
    // expects the value to stay put whatever is passed.
    const RangeCase cases[] = {
        {tav_gmx_system_gain_set, ACTIVE(gains.system_gain.active * 2080), {0, 480, 0, -2080}},
        {tav_gmx_pregain_set, ACTIVE(gains.pregain.active * 2080), {0, 480, 0, -2080}},
        {tav_gmx_postgain_set, ACTIVE(gains.postgain.active * 2080), {0, 480, 0, -2080}},
        {tav_gmx_volmax_boost_set, ACTIVE(gains.volmax_boost.active * 2080), {144, 192, 0, 0}},
        {tav_gmx_volume_modeler_calibration_set, ACTIVE(gains.modeler_calibration.active * 2080), {0, 320, 0, -320}},
        {tav_gmx_volume_leveler_out_target_set, ACTIVE(gains.leveler_out_target.active * 2080), {-320, 0, 0, -640}},
        {tav_gmx_volume_leveler_in_target_set, ACTIVE(gains.leveler_in_target.active * 2080), {-320, 0, 0, -640}},
        {tav_gmx_peak_limiter_peak_set, ACTIVE(protection.limiter_peak.active * 256), {256, 256, 1, 1}},
        {tav_gmx_hearing_protection_rms_averaging_time_win_len_set,
         ACTIVE(protection.hearing.window.active),
         {30, 30, 1, 1}},
        {tav_gmx_hearing_protection_rms_attenuation_target_set,
         ACTIVE(protection.hearing.target.active * 2080),
         {0, 0, 0, -1280}},
        {tav_gmx_hearing_protection_attenuation_attack_time_set,
         ACTIVE(protection.hearing.attack.active),
         {1000, 6000, 200, 200}},
        {tav_gmx_hearing_protection_attenuation_release_time_set,
         ACTIVE(protection.hearing.release.active),
         {2500, 6000, 200, 200}},
        {tav_gmx_ltrt3d_decoder_mode_set, ACTIVE(surround_decoder.ltrt3d_mode.active), {2, 2, 0, 0}},
        {tav_gmx_height_filter_mode_set, ACTIVE(height_filter.front.active), {0, 0, 0, 0}},
        {tav_gmx_bass_enhancer_boost_set, ACTIVE(device.bass_enhancer.boost.active), {192, 384, 0, 0}},
        {tav_gmx_bass_enhancer_cutoff_frequency_set,
         ACTIVE(device.bass_enhancer.cutoff_hz.active),
         {200, 2000, 20, 2000}},
        {tav_gmx_bass_enhancer_width_set, ACTIVE(device.bass_enhancer.width.active), {16, 64, 2, 2}},
        {tav_gmx_regulator_enable_set, ACTIVE(device.regulator.active.enable), {1, 1, 0, 1}},
        {tav_gmx_regulator_overdrive_set, ACTIVE(device.regulator.active.overdrive * 2080), {0, 192, 0, 0}},
        {tav_gmx_regulator_timbre_preservation_set, ACTIVE(device.regulator.active.timbre_preservation), {1, 1, 0, 0}},
        {tav_gmx_regulator_distortion_slope_set,
         ACTIVE(device.regulator.active.distortion_slope * 2080),
         {8, 16, 0, 0}},
        {tav_gmx_custom_woofer_channel_index_set, ACTIVE(device.custom_woofer_channel.active), {0, 0, 0, 0}},
        {tav_gmx_virtualizer_front_speaker_angle_set, ACTIVE(virtualizer.front_angle.active), {10, 30, 0, 30}},
        {tav_gmx_virtualizer_surround_speaker_angle_set, ACTIVE(virtualizer.surround_angle.active), {10, 30, 0, 30}},
        {tav_gmx_virtualizer_rear_surround_speaker_angle_set,
         ACTIVE(virtualizer.rear_surround_angle.active),
         {10, 30, 0, 30}},
        {tav_gmx_virtualizer_height_speaker_angle_set, ACTIVE(virtualizer.height_angle.active), {10, 30, 0, 30}},
        {tav_gmx_virtualizer_rear_height_speaker_angle_set,
         ACTIVE(virtualizer.rear_height_angle.active),
         {10, 30, 0, 30}},
        {tav_gmx_virtualizer_start_band_set, ACTIVE(virtualizer.start_bin), {0, 62, 0, 62}},
        {tav_gmx_advanced_speaker_virtualizer_start_bin_set,
         ACTIVE(virtualizer.advanced_speaker_start_bin.active),
         {6, 76, 0, 76}},
        {tav_gmx_headphone_virtualizer_steerer_source_distance_set,
         ACTIVE(virtualizer.steerer_source_distance.active),
         {4, 64, 4, 4}},
        {tav_gmx_headphone_virtualizer_mode_set, ACTIVE(virtualizer.headphone_mode.active), {2, 2, 2, 2}}};

    // One core serves all rows. The first expectation of a row is a default, so it holds only
    // while no earlier row has touched the same value.
    Rig rig({.rate = 32000});
    tav_gmx_instance* core = rig;
    for (const auto& row : cases) {
        SCOPED_TRACE("row " + std::to_string(&row - cases));
        EXPECT_NEAR(row.active(*core), row.expected[0], 1e-3);
        // Points at the value that should be active now. It moves on in the check after the
        // commit, so the check before it still compares with the previous one.
        size_t step = 0;
        for (const int32_t value : {100000, 0, -100000}) {
            row.set(core, value);
            EXPECT_NEAR(row.active(*core), row.expected[step], 1e-3) << "before the commit";
            update_control(core);
            EXPECT_NEAR(row.active(*core), row.expected[++step], 1e-3) << value;
            row.set(core, value);
            // The commit has cleared the flag, and a request equal to the stored one must not
            // raise it again. This holds for arguments out of range too, so the comparison has to
            // allow for the clamping.
            EXPECT_FALSE(core->dirty) << value << " again";
        }
    }
}

TEST(CoreControl, ARenderingConfigurationIsFlaggedByTheCommit) {
    // In the first row 200 is cut to 160, 40000 to 32767 and 7 to 3, while 5 becomes true and -1
    // becomes 3. The lower bound of the second to fourth number fits 4 divided by the first, on a
    // scale of 32767: 4 / 10 gives 13107 in the last row, and 4 / 4 gives 32767 in the middle one.
    const std::pair<std::array<int32_t, 8>, RenderingConfig> cases[] = {
        {{200, 100, 40000, 1000, 5, 7, -1, 2}, {160, {820, 32767, 1000}, true, 3, 3, 2}},
        {{4, 820, 16384, 32767, 0, 0, 0, 0}, {4, {32767, 32767, 32767}, false, 0, 0, 0}},
        {{10, 820, 32767, 32767, 0, 0, 1, 2}, {10, {13107, 32767, 32767}, false, 0, 1, 2}}};
    Rig rig;
    tav_gmx_pvt_virtualizer_params& params = static_cast<tav_gmx_instance*>(rig)->virtualizer;
    for (const auto& [values, config] : cases) {
        // Reset by hand, so that a flag seen below comes from this row's commit and not from the
        // one before.
        params.hp_config_changed = params.spk_config_changed = false;
        tav_gmx_advanced_headphone_virtualizer_rendering_config_set(rig, values.data());
        EXPECT_FALSE(params.hp_config_changed);
        update_control(rig);
        EXPECT_EQ(params.headphone_config.active, config);
        EXPECT_TRUE(params.hp_config_changed);
        // The headphone and speaker configurations have separate flags, and a change to one must
        // not announce the other.
        EXPECT_FALSE(params.spk_config_changed);
    }
    tav_gmx_advanced_headphone_virtualizer_rendering_config_set(rig, nullptr);
    update_control(rig);
    // Null restores the default. The speaker configuration serves as the reference because this
    // test never sets it.
    EXPECT_EQ(params.headphone_config.active, params.speaker_config.active);
}

// At 48 kHz bands 0, 4, 5 and 19 lie at 47, 469, 656 and 19688 Hz.
TEST(CoreControl, BandSetsAreLinearInFrequencyAndInvalidOnesChangeNothing) {
    Rig rig;
    tav_gmx_instance* core = rig;
    // A reference to the stored request, so it shows each later set without being read again.
    const auto& gains = core->device.graphic_equalizer.gains_req;
    const auto set = [&](const std::vector<int32_t>& hz, std::vector<int32_t> values) {
        // Pads the values with zeros to the number of frequencies, which lets a row pass a short
        // list without the setter reading past its end.
        values.resize(hz.size());
        tav_gmx_graphic_equalizer_bands_set(rig, hz.size(), hz.data(), values.data());
        // Read before update_control, which clears it.
        const bool changed = core->dirty;
        update_control(core);
        return changed;
    };
    EXPECT_TRUE(set({100, 1000}, {0, -900}));
    const BandValues curve = gains;
    // The -900 is first clamped to -576. Band 4 then lies 369 / 900 of the way, which is -236.2
    // and rounds down to -237; band 5 at 556 / 900 gives -355.8 and so -356. Band 0 below the
    // first point and band 19 above the last take the end values.
    EXPECT_EQ((std::array{curve[0], curve[4], curve[5], curve[19]}), (std::array{0, -237, -356, -576}));
    // -576 sixteenths are -36 dB, and the active gain is a fraction of 130 dB.
    EXPECT_FLOAT_EQ(core->device.graphic_equalizer.gains[19], -36.0f / 130);

    std::vector<int32_t> too_many(21);
    // Rising steps of 100 Hz, so the order is valid and the count, one more than the 20 bands, is
    // what has to be rejected.
    std::ranges::generate(too_many, [hz = 0]() mutable { return hz += 100; });
    for (const std::vector<int32_t>& hz : {{300, 300}, {5, 10}, {-1, 1000}, {}, too_many}) {
        EXPECT_FALSE(set(hz, {96}));
        EXPECT_EQ(gains, curve);
    }
    // The first set again. It must still count as unchanged after all the rejected ones.
    EXPECT_FALSE(set({100, 1000}, {0, -900}));

    // The invalid set leaves its first frequency behind, and the mapping must not be taken for that one's.
    EXPECT_FALSE(set({469, 469}, {}));
    EXPECT_TRUE(set({469, 1000}, {0, -576}));
    // The clamped values equal those of the first set, so a mapping left over from 100 and 1000 Hz
    // would give -237 here again. Band 4 now lies on the first point and takes its 0.
    EXPECT_EQ(gains[4], 0);

    EXPECT_TRUE(set({1000}, {96}));
    // A single point gives a flat curve over all bands.
    EXPECT_EQ(std::ranges::count(gains, 96), 20);
}

TEST(CoreControl, TheRegulatorsArraysAreClampedAndItsTwoTuningsStayApart) {
    Rig rig;
    DeviceTuning& device = static_cast<tav_gmx_instance*>(rig)->device;
    // Their midpoint is 469 Hz, the place of band 4, which makes the interpolated values there
    // easy to check.
    const std::array hz = {100, 838};
    const std::array low = {-3000, -3000};
    const std::array high = {50, -416};
    const std::array isolated = {7, 0};
    tav_gmx_woofer_regulator_tuning_set(rig, 2, hz.data(), low.data(), high.data(), isolated.data());
    // Six values for a setter that keeps four. The first two are out of range and come back as 288
    // and 0.
    const std::array amounts = {300, -1000, 10, 20, 30, 40};
    const int32_t* const sets[] = {amounts.data(), amounts.data()};
    tav_gmx_regulator_stress_amount_set(rig, 6, amounts.data());
    tav_gmx_regulator_sibilance_suppress_amounts_set(rig, 2, sets);
    update_control(rig);

    const auto& active = device.regulator.active;
    EXPECT_FLOAT_EQ(active.woofer.low[0], -1);
    EXPECT_FLOAT_EQ(active.woofer.high[0], 0);
    // Halfway between 0, to which the 50 was clamped, and -416, which is -26 dB or -0.2.
    EXPECT_FLOAT_EQ(active.woofer.high[4], -0.1f);
    // The 7 is reduced to 1, and the flag covers the bands up to and including the midpoint.
    EXPECT_EQ(active.woofer.isolated, (BandValues{1, 1, 1, 1, 1})) << "band 4 lies halfway";
    // The woofer's low of -3000 must not show up here: the main tuning was not set and keeps its
    // -12 dB.
    EXPECT_FLOAT_EQ(active.main.low[0], -12.0f / 130);
    EXPECT_EQ(active.main.isolated, BandValues{});
    EXPECT_EQ(active.stress_count, 4u);
    EXPECT_EQ(device.regulator.requested.stress_amounts, (std::array{288, 0, 10, 20}));
    EXPECT_EQ(active.sibilance_count, 2u);
    EXPECT_FLOAT_EQ(active.sibilance_amounts[1][1], -35.0f / 130);

    // Plants a reading directly, below what the getter may report, to see that it is limited to
    // -2080 on the way out.
    device.tuning_info.main.band_values[3].write(-5000);
    BandValues readings{};
    // The three null pointers are outputs that the caller does not want.
    tav_gmx_regulator_tuning_info_get(rig, nullptr, nullptr, nullptr, readings.data());
    EXPECT_EQ(readings[3], -2080);
    tav_gmx_regulator_enable_set(rig, 0);
    update_control(rig);
    tav_gmx_regulator_tuning_info_get(rig, nullptr, nullptr, nullptr, readings.data());
    // The planted reading is still stored, but with the regulator off the getter must overwrite
    // the array with zeros.
    EXPECT_EQ(readings, BandValues{});
}

// Turns the decisions into one string, so that a failing row shows the whole outcome at once. The
// names come in the order of the table, and the expected strings must keep to it. With neither
// leveller path chosen, both "early" and "late" are missing.
std::string names_of(const Decisions& chosen) {
    const std::pair<bool, const char*> flags[] = {{chosen.headphone, "headphone"},
                                                  {chosen.speaker, "speaker"},
                                                  {chosen.advanced_headphone || chosen.advanced_speaker, "advanced"},
                                                  {chosen.headphone_steering, "steered"},
                                                  {chosen.binaural_only, "binaural"},
                                                  {chosen.matrix_steering, "matrix"},
                                                  {chosen.leveler_steering_mix, "mix"},
                                                  {chosen.needs_dry_copy(), "dry"},
                                                  {chosen.leveler_path == LevelerPath::kEarly, "early"},
                                                  {chosen.leveler_path == LevelerPath::kLate, "late"}};
    std::string names;
    for (const auto& [is_set, name] : flags) names += is_set ? std::string(names.empty() ? "" : " ") + name : "";
    return names;
}

TEST(CoreDecisions, FollowTheSwitches) {
    using On = ChainSwitches&;
    constexpr auto kBasic = VirtualizerMode::kBasic;
    // Each row starts from the same set of switches and changes a few. The second and third rows
    // differ in `ieq` alone, which takes "late" away. The fourth and fifth show that mode 9 falls
    // back to the plain chain with a mono input or without a surround decoder, and the sixth that
    // the other decoder can stand in.
    const struct {
        tav_gmx_output_mode mode;
        void (*change)(On);
        const char* expected;
    } cases[] = {
        {3, [](On) {}, "early"},
        {9, [](On) {}, "headphone advanced steered dry late"},
        {9, [](On on) { on.ieq = false; }, "headphone advanced steered dry"},
        {9, [](On on) { on.input_channels = 1; }, "early"},
        {9, [](On on) { on.surround_decoder = false; }, "early"},
        {9, [](On on) { on.surround_decoder = false, on.ltrt3d_decoder = true; },
         "headphone advanced steered dry late"},
        {9, [](On on) { on.surround_decoder = false, on.input_channels = 6; }, "headphone advanced early"},
        {8, [](On on) { on.steering_available = false; }, "headphone advanced early"},
        {8, [](On on) { on.has_renderer = false; }, "headphone steered mix dry late"},
        {8, [](On on) { on.headphone_mode = kBasic, on.steering = {.leveler = true}; }, "headphone mix dry early"},
        {8, [](On on) { on.steering = {.binaural_virtualizer = true}; },
         "headphone advanced steered binaural dry late"},
        {10, [](On) {}, "speaker advanced early"},
        {11, [](On on) { on.matrix_to_stereo = true; }, "speaker advanced matrix mix dry late"},
        {11, [](On on) { on.matrix_to_stereo = true, on.speaker_mode = kBasic; }, "speaker matrix mix dry early"},
        {14, [](On) {}, "speaker early"}};
    for (const auto& row : cases) {
        ChainSwitches on;
        on.output_mode = row.mode;
        on.surround_decoder = on.steering_available = on.ieq = true;
        on.has_renderer = true;
        // A row that assigns `steering` replaces the whole struct, so a switch that it does not
        // name returns to its default instead of keeping the value set here.
        on.steering = {.leveler = true, .adaptive_virtualizer = true};
        row.change(on);
        EXPECT_EQ(names_of(decide(on)), row.expected) << "row " << &row - cases;
    }
}

TEST(CoreDecisions, TheBoostsTogetherStopAtTwelveDecibels) {
    ChainSwitches on;
    on.system_gain = log_gain_from_db(30);
    on.calibration_boost = log_gain_from_db(6);
    on.volmax_boost = log_gain_from_db(9);
    // Without the leveller the volmax boost does not count: 30 + 6 = 36 dB.
    EXPECT_NEAR(decide(on).system_gain * 130, 36, 1e-4);
    on.leveler = true;
    // With it the two boosts would come to 15 dB. They are held at 12, and the system gain of 30
    // dB is added outside that limit.
    EXPECT_NEAR(decide(on).system_gain * 130, 42, 1e-4);
}

TEST(CoreLayoutHelpers, KeepTheSilentMaskRight) {
    // In a mask, bit n stands for channel n. In the second row 0xC4 marks channels 2, 6 and 7. The
    // heights move from 6 and 7 to 8 and 9, and the surrounds leave 4 and 5 empty, which makes
    // 0x334. In the fourth row the silent channels 4 and 5 take in the sound of the rear pair and
    // leave the mask, while the new heights 6 and 7 enter it.
    const struct {
        void (*change)(tav_gmx_pvt_cqmf_block&);
        tav_gmx_process_format from, to;
        uint32_t mask, new_mask;
    } cases[] = {{split_heights, k5_1_2, k5_1_4, 0xC8, 0x3C8},
                 {move_surrounds_to_rear, k5_1_2, k7_1_2, 0xC4, 0x334},
                 {[](auto& block) { TAV_GMX_PVT_tav_gmx_make_5_1_2(&block, nullptr); }, k5_1, k5_1_2, 0x08, 0xC8},
                 {[](auto& block) { TAV_GMX_PVT_tav_gmx_make_5_1_2(&block, nullptr); }, k7_1, k5_1_2, 0x30, 0xC0},
                 {[](auto& block) { TAV_GMX_PVT_tav_gmx_make_5_1_2(&block, nullptr); }, k7_1_4, k5_1_2, 0x30, 0}};
    Random random(1);
    for (const auto& [change, from, to, mask, new_mask] : cases) {
        HybridBlock rows(channel_count(from));
        // Runs past the channels of `from`, so the rows that a helper adds hold old noise at
        // first. A helper that marks such a row silent must also have cleared it.
        for (uint32_t channel = 0; channel < kMaxChannels; ++channel) {
            if ((mask & channel_bit(channel)) == 0) rows.fill_with_noise(channel, random, 1);
        }
        tav_gmx_pvt_cqmf_block block = {mask, from, rows.view, nullptr, 0, 0, 1};
        change(block);
        EXPECT_EQ(block.format, to);
        EXPECT_EQ(block.clvec.channels, channel_count(to));
        EXPECT_EQ(block.silent_mask, new_mask);
        for (uint32_t channel = 0; channel < block.clvec.channels; ++channel) {
            // Checks both directions: a channel marked silent has no energy, and one with energy
            // is not marked.
            EXPECT_EQ(rows.energy(channel) == 0, block.is_silent(channel)) << std::hex << from << " " << channel;
        }
    }
}

TEST(CoreEndChain, AWooferWithItsOwnLimiterDoesNotDuckTheOthers) {
    const tav_gmx_pvt_coefs* coefs = TAV_GMX_PVT_tav_gmx_coefs_find(48000, 1);
    // The state lives in memory that the caller provides, so this buffer has to outlast every use
    // of `state`. The scratch buffer is handed over with each call instead.
    Memory memory(TAV_GMX_PVT_tav_gmx_end_chain_query_memory(coefs, 3));
    Memory scratch(TAV_GMX_PVT_tav_gmx_end_chain_query_scratch(coefs));
    auto* state = TAV_GMX_PVT_tav_gmx_end_chain_init(memory.get(), 3, coefs);
    Audio samples(3, Signal(kBlockSamples));
    float* const sample_rows[] = {samples[0].data(), samples[1].data(), samples[2].data()};
    Random random(1);
    // Plays four blocks with channel 1 80 dB above the other two and returns the level of channel
    // 2 in the last block, since each call overwrites the rows. The limiter state carries over
    // from one run to the next.
    const auto run = [&](bool has_woofer, const HearingProtectionSettings& hearing, uint32_t woofer_channel = 1) {
        for (int count = 0; count < 4; ++count) {
            HybridBlock rows(3);
            for (uint32_t channel = 0; channel < 3; ++channel) {
                rows.fill_with_noise(channel, random, channel == 1 ? 1 : 1e-4f);
            }
            tav_gmx_pvt_cqmf_block block = {0, 0, rows.view, nullptr, 0, 0, 1};
            tav_gmx_pvt_sample_block out = {0, 0, sample_rows, 3, kBlockSamples};
            TAV_GMX_PVT_tav_gmx_end_chain_process(state, coefs, &block, &out, 0, 0, has_woofer, woofer_channel, 1,
                                                  &hearing, scratch.get());
        }
        // The loud channel has to stay below full scale whichever limiter is in charge of it.
        EXPECT_LT(peak(samples[1]), 1);
        return rms_db(samples[2]);
    };

    const double ducked_db = run(false, {});
    // The gain is a fraction of 130 dB and not positive, so this is the reduction in dB. It is
    // read before the next run changes it.
    const double reduction_db = -130 * TAV_GMX_PVT_tav_gmx_end_chain_get_limiter_gain(state);
    EXPECT_GT(reduction_db, 30);
    // With its own limiter on the loud channel, the quiet one must come back up by what the shared
    // limiter had taken away.
    EXPECT_NEAR(run(true, {}) - ducked_db, reduction_db, 3);
    EXPECT_NEAR(130 * TAV_GMX_PVT_tav_gmx_end_chain_get_limiter_gain(state), 0, 0.01);
    // The woofer's limiter now does the work that the shared one did before.
    EXPECT_NEAR(-130 * tav_gmx_end_chain_get_woofer_limiter_gain(state), reduction_db, 3);

    // A woofer beyond the block's channels is no woofer.
    EXPECT_NEAR(run(true, {}, 3), ducked_db, 3);

    run(false, {.enable = 1});
    // The run before left the shared limiter reducing. With hearing protection on, its reported
    // gain has to return to exactly 0.
    EXPECT_EQ(TAV_GMX_PVT_tav_gmx_end_chain_get_limiter_gain(state), 0);
}

}  // namespace
}  // namespace tav::test
