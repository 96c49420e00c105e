/*
 * Checks the upmixer that runs a plan of one or more stages, each of which takes a pair of
 * channels apart and spreads it over several outputs. Most tests load a coherent source or
 * independent noises into a rig, process the block in place and compare output energies with
 * energies taken beforehand. Others call the angle, table and decorrelator functions directly.
 * Several tests go through all plans, so a new plan is covered once its mode is in one of the
 * lists. Statistics and delay lines persist between blocks, and some tests write into the
 * statistics to reach a state quickly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "signal/rows.h"
#include "spatial/upmix/plan/upmixer.h"
#include "spatial/upmix/upmix_mode.h"
#include "support/hybrid_block.h"
#include "support/memory.h"
#include "support/meters.h"

namespace tav::test {
namespace {

using Plan = tav_gmx_pvt_ngcs_upmix_plan;
using Energies = std::array<double, kMaxChannels>;

const auto& kInfo = TAV_GMX_PVT_TAV_GMX_NGCS_MEMORY_INFO;
const Plan& kStereoTo5_1 = *TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_5CH1.plan;
const Plan& kStereoTo7_1_2 = *TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_7D1D2.plan;

const tav_gmx_pvt_upmix_mode* const kPlainModes[] = {
    &TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_5CH1,  &TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_7CH1,
    &TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_5D1D2, &TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_7D1D2,
    &TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_5CH1,    &TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_7CH1,
    &TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_5D1D2,   &TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_7D1D2,
    &TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_7CH1,    &TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_5D1D2,
    &TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_7D1D2};
// The plans of these modes are expected to leave centre and LFE untouched, to the last bit, which
// is why they form a list of their own.
const tav_gmx_pvt_upmix_mode* const kCentreKeepingModes[] = {
    &TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_5CH1_CC,  &TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_7CH1_CC,
    &TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_5D1D2_CC, &TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_7D1D2_CC,
    &TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_7CH1_CC,  &TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_5D1D2_CC,
    &TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_7D1D2_CC};

std::vector<const Plan*> all_plans() {
    std::vector<const Plan*> plans;
    for (const auto* mode : kPlainModes) plans.push_back(mode->plan);
    for (const auto* mode : kCentreKeepingModes) plans.push_back(mode->plan);
    return plans;
}

// These may change between two blocks of one rig; the upmixer gets them anew with each call.
struct Options {
    bool to_loudspeakers = false;
    bool centre_spreading = false;
    bool is_steered = false;
};

// Keeps a reference to the plan, so the plan has to outlive the rig. The memory comes before the
// upmixer built in it, and the fixed seed gives equal noise to rigs that are loaded alike.
class Rig {
public:
    explicit Rig(const Plan& plan, Options initial = {}) : options(initial), plan_(plan) {}

    // Independent noises of these amplitudes in the first channels.
    void load_noises(const std::vector<float>& amplitudes) {
        block.reset(plan_.input_channels);
        // Channels that are not listed, or listed with 0, stay silent after the reset, so an empty
        // list makes a silent block.
        for (uint32_t channel = 0; channel < amplitudes.size(); ++channel) {
            if (amplitudes[channel] != 0) block.fill_with_noise(channel, random_, amplitudes[channel]);
        }
    }

    // One source in a pair; returns its energy at unit gain.
    double load_source(float left, float right, uint32_t pair = kLeft) {
        block.reset(plan_.input_channels);
        block.fill_with_noise(pair, random_, 0.1f);
        // The energy is taken before the channels are scaled. For a source of 1 and 1 the block
        // thus holds twice the energy returned, and levels measured against it can exceed the
        // upmixer's own gain by 3 dB.
        const double energy = block.energy(pair);
        copy_channel(block.view, pair + 1, block.view, pair);
        scale_channel(block.view, pair, left);
        scale_channel(block.view, pair + 1, right);
        return energy;
    }

    void process() {
        TAV_GMX_PVT_ngcs_process(upmixer, &block.view, &plan_, kBands48k.band_ends.data(), &upmix_coefs(48000), &kInfo,
                                 options.to_loudspeakers, options.centre_spreading, options.to_loudspeakers,
                                 options.is_steered, scratch_.get());
    }

    // Makes the upmixer believe that it has heard louder and fully diffuse sound for a long time.
    void settle_on_ambience() {
        load_noises({});
        process();
        // Against a power of 1e6 the noises of 0.1 that follow hardly move the statistics, so the
        // sound keeps counting as undirected. Setting the slow power to the same value keeps it
        // from counting as an onset.
        for (auto& node : std::span(upmixer->nodes, kInfo.stages)) {
            node.stats.power.fill(1e6f);
            node.stats.slow_power.fill(1e6f);
        }
    }

    // The outputs' energies relative to one input channel's.
    Energies run_noises(const std::vector<float>& amplitudes, int blocks) {
        Energies energies{};
        for (int i = 0; i < blocks; ++i) {
            load_noises(amplitudes);
            // The input has to be measured before processing overwrites it. With silent noises
            // this is 0 and the ratios are meaningless, so such a run is only good for letting
            // time pass.
            const double input = block.energy(kLeft);
            process();
            for (uint32_t c = 0; c < block.view.channels; ++c) energies[c] += block.energy(c) / input / blocks;
        }
        return energies;
    }

private:
    Memory memory_{TAV_GMX_PVT_ngcs_query_memory(&kInfo)};
    Memory scratch_{TAV_GMX_PVT_ngcs_query_scratch(&kInfo)};
    Random random_{1};

public:
    tav_gmx_pvt_ngcs* upmixer = TAV_GMX_PVT_ngcs_init(&kInfo, memory_.get());
    HybridBlock block{2};
    Options options;

private:
    const Plan& plan_;
};

double difference_energy(HybridBlock& a, HybridBlock& b, uint32_t channel) {
    double sum = 0;
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        for (uint32_t bin = 0; bin < kBins; ++bin) sum += power(a.at(channel, slot, bin) - b.at(channel, slot, bin));
    }
    return sum;
}

TEST(PlanUpmixer, SteersASourceToItsLoudspeakers) {
    struct Case {
        float left, right;
        std::array<double, 6> db;
    };
    constexpr double kOff = -50;
    // A source in one channel comes out 1 dB louder. Equal channels meet in the centre with 3.01 +
    // 1 = 4.01 dB, and opposite ones go to the two surrounds with -1.69 dB each.
    constexpr Case kCases[] = {{1, 0, {1, kOff, kOff, kOff, kOff, kOff}},
                               {0, 1, {kOff, 1, kOff, kOff, kOff, kOff}},
                               {1, 1, {kOff, kOff, 4.01, kOff, kOff, kOff}},
                               {1, -1, {kOff, kOff, kOff, kOff, -1.69, -1.69}}};
    for (const auto& [left, right, db] : kCases) {
        Rig rig(kStereoTo5_1);
        const double input = rig.load_source(left, right);
        rig.process();
        ASSERT_EQ(rig.block.view.channels, 6u);
        for (uint32_t channel = 0; channel < db.size(); ++channel) {
            // A silent output would have a level of minus infinity; the floor of -50 dB makes it
            // comparable.
            const double level = std::max(db_from_power(rig.block.energy(channel) / input), kOff);
            EXPECT_NEAR(level, db[channel], 0.02) << left << ", " << right << " in " << channel;
        }
    }
}

// A wrong matrix, bound or pair in any segment would make a jump somewhere on the way round.
TEST(PlanUpmixerLong, PansWithoutJumpsRoundEveryNodesCircle) {
    constexpr int kSteps = 256;
    for (const Plan* plan : all_plans()) {
        const tav_gmx_pvt_ngcs_stage& stage = plan->stages[plan->stage_count - 1];
        // Only the last stage is run, as a plan of its own, so that the jumps of one node are not
        // mixed with those of another.
        const Plan last_stage = {plan->input_channels, plan->output_channels, 1, 1, &stage};
        Energies previous{};
        for (int step = 0; step <= kSteps; ++step) {
            // A new rig for each step means that no smoothing from the step before can hide a
            // jump.
            Rig rig(last_stage);
            // Half a turn of the pair's amplitudes is enough: (-1, 0) is (1, 0) with its sign
            // reversed and steers to the same place.
            const double angle = const_math::kPi * step / kSteps;
            const double input = rig.load_source(std::cos(angle), std::sin(angle), stage.channel_map[stage.input_a]);
            rig.process();
            for (uint32_t channel = 0; channel < plan->output_channels; ++channel) {
                const double amplitude = std::sqrt(rig.block.energy(channel) / input);
                ASSERT_TRUE(step == 0 || std::fabs(amplitude - previous[channel]) < 0.11) << step << " in " << channel;
                previous[channel] = amplitude;
            }
        }
    }
}

TEST(PlanUpmixer, AnglesWrapJustShortOfAFullTurn) {
    // A full turn has 1024 steps, so a difference of 0 with a positive cross term is a quarter,
    // 256. A cross term of -1e-3 lies just below the full turn and gives 1023. With -1e-12 the
    // angle rounds to the full turn itself and has to wrap to 0, since 1024 would be out of range.
    // Bands without any signal give 0 as well.
    BandArray difference{0, 1, 0, -1, 0, 1, 1}, cross{0, 0, 0.5f, 0, -0.5f, -1e-12f, -1e-3f};
    std::array<uint32_t, kMaxBands> angles;
    TAV_GMX_PVT_ngcs_steering_run(difference.data(), cross.data(), angles.data());
    EXPECT_EQ(angles, (std::array<uint32_t, kMaxBands>{0, 0, 256, 512, 768, 0, 1023}));
    EXPECT_EQ(TAV_GMX_PVT_ngcs_steering_get_segment(&A_NGCS_NODE_5CH.steering, 2, angles.data()), 1);
    const tav_gmx_pvt_ngcs_steering_table empty{};
    // A table without segments has to answer -1 and not a valid index.
    EXPECT_EQ(TAV_GMX_PVT_ngcs_steering_table_get_segment_from_idx(&empty, 0), -1);
}

TEST(PlanUpmixer, SharesTheCentreAtConstantPower) {
    struct Case {
        Options options;
        std::array<double, 3> centre_share;  // in band 0, band 1 and the rest
    };
    constexpr double kThird = 1.0 / 3;
    for (const auto& [options, shares] : {Case{{true, false}, {0, 0.5, 1}}, Case{{true, true}, {0, 0.0918, kThird}},
                                          Case{{false, true}, {kThird, kThird, kThird}}}) {
        Rig rig(kStereoTo5_1, options);
        rig.load_source(1, 1);
        constexpr uint32_t kEdges[] = {0, 2, 4, kBins};
        std::array<double, 3> input;
        // The factor 2 counts both equal channels, and 1.2589 is the gain of 1 dB. With it the
        // three shares add up to 1: a centre share of 0.5 leaves 0.25 for each side.
        for (size_t i = 0; i < 3; ++i) input[i] = 2 * 1.2589 * rig.block.energy(kLeft, kEdges[i], kEdges[i + 1]);
        rig.process();
        for (size_t i = 0; i < 3; ++i) {
            const auto share = [&](uint32_t channel) {
                return rig.block.energy(channel, kEdges[i], kEdges[i + 1]) / input[i];
            };
            EXPECT_NEAR(share(kCentre), shares[i], 1e-3);
            EXPECT_NEAR(share(kLeft), (1 - shares[i]) / 2, 1e-3);
            EXPECT_NEAR(share(kRight), (1 - shares[i]) / 2, 1e-3);
        }
    }
}

TEST(PlanUpmixer, TurnsOppositeSurroundsIntoPhase) {
    Rig rig(kStereoTo5_1, {.to_loudspeakers = true});
    rig.load_source(1, -1);
    const vmr_complex input = rig.block.at(kLeft, 1, 76);
    rig.process();
    for (const uint32_t channel : {kLeftSurround, kRightSurround}) {
        // The product with the conjugate, divided by the input's power, is the complex gain from
        // the left input. The right input is the negative of the left, yet both surrounds must
        // give the same +0.8235j, so they no longer cancel. In power 0.8235 is the -1.69 dB of the
        // steering test.
        const vmr_complex ratio = times_conj(rig.block.at(channel, 1, 76), input) * (1 / power(input));
        EXPECT_NEAR(ratio.re, 0, 1e-3);
        EXPECT_NEAR(ratio.im, 0.8235, 1e-3);
    }
}

TEST(PlanUpmixer, GainTablesKeepPowerAndSymmetry) {
    for (const Plan* plan : all_plans()) {
        const auto& stage = plan->stages[plan->stage_count - 1];
        for (const AmbienceGains& gains : {stage.node->for_loudspeakers(), stage.node->for_virtualizer()}) {
            Energies steady{}, onset{};
            double steady_sum = 0, onset_sum = 0, product = 0;
            for (uint32_t i = 0; i < stage.node->channels * gains.components; ++i) {
                // The tables hold all components of one channel before those of the next, so
                // dividing the index by the component count gives the channel within the node.
                const uint32_t channel = stage.channel_map[i / gains.components];
                steady[channel] += gains.steady[i] * gains.steady[i];
                onset[channel] += gains.onset[i] * gains.onset[i];
                steady_sum += gains.steady[i] * gains.steady[i];
                onset_sum += gains.onset[i] * gains.onset[i];
                product += gains.steady[i] * gains.onset[i];
            }
            EXPECT_NEAR(steady_sum, 2, 1e-5);
            EXPECT_NEAR(onset_sum, 2, 1e-5);
            // Both tables have a total power of 2, so half of their product is the normalized
            // correlation that is stored with them.
            EXPECT_NEAR(product / 2, gains.correlation, 1e-5);
            // These are the left channels of the pairs; 2 and 3, the centre and the LFE, have no
            // partner. Pairs that a plan lacks are zero on both sides and pass.
            for (const uint32_t left : {0, 4, 6, 8}) {
                EXPECT_NEAR(steady[left], steady[left + 1], 1e-5);
                EXPECT_NEAR(onset[left], onset[left + 1], 1e-5);
            }
        }
    }
}

TEST(PlanUpmixer, EveryPlanSpreadsAmbienceOverAllOutputsAtConstantPower) {
    for (const Plan* plan : all_plans()) {
        SCOPED_TRACE(testing::Message() << plan->input_channels << " to " << plan->output_channels);
        Rig rig(*plan);
        rig.settle_on_ambience();
        const Energies out = rig.run_noises(std::vector<float>(plan->input_channels, 0.1f), 2);
        double total = 0;
        for (uint32_t channel = 0; channel < plan->output_channels; ++channel) {
            total += out[channel];
            // Every output has to get a fair part of the ambience. The LFE is the exception: it
            // has sound only if the input already had one, which stereo does not.
            EXPECT_EQ(out[channel] > 0.03, channel != kLfe || plan->input_channels > 2) << channel;
        }
        // All inputs are equally loud, so the total over their number is the gain in power: 1 dB
        // from stereo and none from the larger layouts.
        EXPECT_NEAR(db_from_power(total / plan->input_channels), plan->input_channels == 2 ? 1 : 0, 0.4);
    }
}

TEST(PlanUpmixer, CentreKeepingPlansLeaveCentreAndLfeAlone) {
    for (const auto* mode : kCentreKeepingModes) {
        Rig rig(*mode->plan, {.to_loudspeakers = true, .centre_spreading = true}), dry(*mode->plan);
        // Equal seeds give both rigs the same noise, so the unprocessed one shows what centre and
        // LFE were, and the difference has to be exactly 0.
        for (Rig* each : {&rig, &dry}) each->load_noises(std::vector<float>(mode->plan->input_channels, 0.1f));
        rig.process();
        EXPECT_EQ(difference_energy(rig.block, dry.block, kCentre) + difference_energy(rig.block, dry.block, kLfe), 0);
    }
}

TEST(PlanUpmixer, ALaterStageDoesNotHearAnEarlierOne) {
    Rig rig(*TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_5D1D2.plan);
    const double input = rig.load_source(1, 0, kLeftRear);
    rig.process();
    // The stage after it has heard silence in the surrounds, and would send ambience to the tops.
    EXPECT_NEAR(rig.block.energy(kLeftSurround) / input, 1, 1e-3);
    EXPECT_LT(rig.block.energy(6) / input, 1e-6);
}

TEST(PlanUpmixer, OnsetsDrawTheAmbienceToTheFrontAndLetGoSlowly) {
    Rig rig(kStereoTo5_1, {.is_steered = true});
    rig.settle_on_ambience();
    const Energies steady = rig.run_noises({0.1f, 0.1f}, 1);
    // With the slow power at zero, any present power looks like a sudden rise. The left output has
    // to climb from about -4.2 dB to about 0.4 dB.
    rig.upmixer->nodes[0].stats.slow_power.fill(0);
    const Energies onset = rig.run_noises({0.1f, 0.1f}, 1);
    EXPECT_NEAR(db_from_power(steady[kLeft]), 1 - 2 + db_from_power(0.6922 * 0.6922), 0.05);
    EXPECT_NEAR(db_from_power(onset[kLeft]), 1 + db_from_power(0.9325 * 0.9325), 0.05);
    EXPECT_NEAR(db_from_power(onset[kLeftSurround] / onset[kLeft]), -12, 0.2);

    // Silence lets the onset die away: it takes about 37 blocks to come down to one half.
    rig.run_noises({0, 0}, 37);
    EXPECT_NEAR(rig.upmixer->nodes[0].stats.onset[5], 0.5, 0.01);
}

TEST(PlanUpmixer, TheShortcutGivesWhatTheStagesGive) {
    for (const Plan* plan : all_plans()) {
        // The second rig takes the long way through the stages, and both are loaded with the same
        // noise. Centre spreading is on in both, so the shortcut has to respect it too.
        Rig fast(*plan, {.centre_spreading = true}), slow(*plan, {.centre_spreading = true});
        for (int i = 0; i < 2; ++i) {
            for (Rig* rig : {&fast, &slow}) rig->load_noises(std::vector(plan->input_channels, 0.1f));
            // A short block closes the shortcut, and is measured like a whole one.
            slow.block.view.slots = kSlots - 1;
            for (Rig* rig : {&fast, &slow}) rig->process();
            slow.block.view.slots = kSlots;
            for (uint32_t channel = 0; channel < plan->output_channels; ++channel) {
                // The short block leaves its last slot unprocessed. Copying that slot from the
                // other rig makes it drop out of the comparison.
                std::copy_n(&fast.block.at(channel, kSlots - 1, 0), kBins, &slow.block.at(channel, kSlots - 1, 0));
                // The bound is relative and includes equality, so an output that is silent in both
                // rigs passes with 0 against 0.
                EXPECT_LE(difference_energy(fast.block, slow.block, channel), 1e-12 * slow.block.energy(channel));
            }
        }
    }
}

TEST(PlanUpmixer, DecorrelatorDelaysEachBinByItsOwnTapsAcrossTheRingsSeam) {
    struct Case {
        uint32_t bin;
        std::array<int, 3> delays;
    };
    constexpr Case kCases[] = {{0, {29, 31, 23}},  {4, {31, 23, 29}}, {9, {23, 29, 31}}, {14, {19, 13, 17}},
                               {16, {13, 17, 19}}, {30, {11, 7, 5}},  {31, {7, 5, 1}},   {76, {2, 3, 1}}};
    auto decorrelator = std::make_unique<tav_gmx_pvt_ngcs_decorrelator>();
    TAV_GMX_PVT_ngcs_diffuse_init(decorrelator.get());
    HybridBlock rows(5);
    vmr_complex* components[5];
    for (uint32_t i = 0; i < 5; ++i) components[i] = &rows.at(i, 0, 0);
    // Forty slots go past the longest delay of 31, so even the slowest taps deliver real values
    // before the loop ends.
    for (int slot = 0; slot < 40; ++slot) {
        // Input a is real and input b imaginary; each value tells its slot and its bin.
        const auto stamp = [&](uint32_t bin, int delay) {
            // The bin stays below 100, so the value can be read back: in slot 30, a delay of 23 in
            // bin 4 gives 100 * 8 + 4 = 804. The added 1 keeps the first slot of bin 0 apart from
            // the zeros of an empty line.
            return slot < delay ? 0.0f : 100.0f * (slot - delay + 1) + bin;
        };
        for (uint32_t bin = 0; bin < kBins; ++bin) {
            components[0][bin] = {stamp(bin, 0), 0};
            components[1][bin] = {0, stamp(bin, 0)};
        }
        TAV_GMX_PVT_calc_hcqmf_3ch_decorr(decorrelator.get(), components);
        for (const auto& [bin, delays] : kCases) {
            for (uint32_t i = 0; i < 3; ++i) {
                // Each output pairs two different delays, one for each input. In bin 0 the first
                // output takes input a from 23 slots ago and input b from 29. Equality is exact,
                // because the values are only delayed and not scaled.
                ASSERT_EQ(components[2 + i][bin].re, stamp(bin, delays[2 - i])) << bin;
                ASSERT_EQ(components[2 + i][bin].im, stamp(bin, delays[(3 - i) % 3])) << bin;
            }
        }
    }
}

TEST(PlanUpmixer, OnlyLoudspeakersGetATailAndAChangeOfUseEndsIt) {
    // Sends one silent block, so any energy in the surround must come from sound that the upmixer
    // has stored before.
    const auto tail = [](Rig& rig) {
        rig.load_noises({});
        rig.process();
        return rig.block.energy(kLeftSurround);
    };
    Rig rig(kStereoTo5_1, {.to_loudspeakers = true});
    rig.run_noises({0.1f, 0.1f}, 2);
    EXPECT_GT(tail(rig), 0);
    rig.options.to_loudspeakers = false;
    rig.run_noises({0.1f, 0.1f}, 2);
    EXPECT_EQ(tail(rig), 0);
    // Going back to loudspeakers must not bring up what the delay lines held before the change, so
    // the first silent block has to stay silent.
    rig.options.to_loudspeakers = true;
    EXPECT_EQ(tail(rig), 0);
}

}  // namespace
}  // namespace tav::test
