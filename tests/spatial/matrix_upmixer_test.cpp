/*
 * Checks the matrix upmixer at two levels. Some tests feed hand-made statistics or gains straight
 * into the gain calculation and the mixing, and compare the results with known numbers. Others
 * send whole blocks through a rig that owns the state, the scratch memory and a seeded noise
 * source, and judge energies. Processing works in place, so a test has to measure the input before
 * it runs the upmixer. State lives on from block to block, so several tests run a few blocks
 * before they compare, and a new rig stands for a clean start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "spatial/upmix/matrix/ring_pan.h"
#include "spatial/upmix/matrix/upmixer.h"
#include "spatial/upmix/upmix_mode.h"
#include "support/hybrid_block.h"
#include "support/memory.h"
#include "support/meters.h"

namespace tav::test {
namespace {

const tav_gmx_pvt_ltrt3d_upmix& kTo5_1_2 = *TAV_UPMIX_MODE_STEREO_TO_5D1D2_GAMING.matrix;
const tav_gmx_pvt_ltrt3d_upmix& kTo7_1_4 = *TAV_UPMIX_MODE_STEREO_TO_7D1D4_GAMING.matrix;

using Gains = tav_gmx_pvt_ltrt3d_gains;

// Keeps a reference to the upmix, which therefore has to outlive the rig. The memory is declared
// before the state that is built in it. The generator starts from the same seed in each rig, so
// two rigs that are loaded alike hear identical sound.
class Rig {
public:
    explicit Rig(const tav_gmx_pvt_ltrt3d_upmix& upmix) : upmix_(upmix) {}

    // Each bin gets a source of magnitude 0.1 with a random phase, and both channels get the same
    // one. Only the ratio of left to right therefore carries a direction: a left of {0, 1} against
    // a right of {1, 0} puts left a quarter turn ahead.
    void load_source(vmr_complex left, vmr_complex right) {
        block.reset(2);
        for (uint32_t slot = 0; slot < kSlots; ++slot) {
            for (uint32_t bin = 0; bin < kBins; ++bin) {
                const float phase = 3.14159f * random_.uniform();
                const vmr_complex source = {0.1f * std::cos(phase), 0.1f * std::sin(phase)};
                block.at(kLeft, slot, bin) = source * left;
                block.at(kRight, slot, bin) = source * right;
            }
        }
    }

    void load_ambience() {
        block.reset(2);
        // The two channels draw their noise one after the other from the generator, so they are
        // independent and point nowhere in particular.
        for (const uint32_t channel : {kLeft, kRight}) block.fill_with_noise(channel, random_, 0.1f);
    }

    void process() {
        TAV_GMX_PVT_ltrt3d_cqmf_process(state, &block.view, &upmix_, kBands48k.band_ends.data(), upmix_.output_channels,
                                        scratch_.get());
    }

    // Adds the outputs as complex numbers before taking the power, so outputs in opposite phase
    // cancel here, unlike in a sum of their energies.
    double energy_of_sum() {
        double energy = 0;
        for (uint32_t slot = 0; slot < kSlots; ++slot) {
            for (uint32_t bin = 0; bin < kBins; ++bin) {
                vmr_complex sum{};
                for (uint32_t channel = 0; channel < block.view.channels; ++channel) {
                    sum += block.at(channel, slot, bin);
                }
                energy += power(sum);
            }
        }
        return energy;
    }

private:
    const tav_gmx_pvt_ltrt3d_upmix& upmix_;
    Memory memory_{TAV_GMX_PVT_ltrt3d_cqmf_query_memory()};
    Memory scratch_{TAV_GMX_PVT_ltrt3d_cqmf_query_scratch()};
    Random random_{1};

public:
    tav_gmx_pvt_ltrt3d_state* state = TAV_GMX_PVT_ltrt3d_cqmf_init(48000, memory_.get());
    HybridBlock block{2};
};

// Statistics that point this way at full weight in every band.
std::unique_ptr<Gains> steering_gains(const tav_gmx_pvt_ltrt3d_upmix& upmix, CovarianceVector direction) {
    tav_gmx_pvt_ltrt3d_stats stats{};
    stats.covariance.fill(direction);
    stats.strength.fill(1);
    stats.horizontal_share.fill(1);
    auto gains = std::make_unique<Gains>();
    TAV_GMX_PVT_ltrt3d_calc_steering_gains(upmix.output_channels, upmix.coefs->conversion, &stats, gains.get());
    return gains;
}

// Band 0 is enough where all bands were given the same statistics. The extraction weights have a
// total power of 1, so the root over both inputs is the size of the pan; its sign is lost.
float pan_of(const Gains& gains, uint32_t output) {
    return std::sqrt(power(gains.of[output][0][0]) + power(gains.of[output][0][1]));
}

TEST(MatrixUpmixer, PansTheFiveCardinalInputs) {
    struct Case {
        CovarianceVector direction;
        std::array<vmr_complex, 2> extraction;
        std::array<float, 8> pans;
    };
    constexpr float q = 0.70710677f;
    // Each gain is an extraction weight times a pan. The weights collect the source from both
    // channels: for L = jR the fourth case gives (0.5 - 0.5j)j + (0.5 + 0.5j) = 1 + j, whose power
    // of 2 is all that the two channels hold. For L = -jR the same weights give 0.
    constexpr Case kCases[] = {
        {{1, 0, 0}, {{{q, 0}, {q, 0}}}, {0.1522f, 0.1522f, 0.9257f, 0, 0.0122f, 0.0122f, 0, 0}},
        {{0, 1, 0}, {{{1, 0}, {0, 0}}}, {0.9738f, -0.0060f, 0.1115f, 0, -0.0200f, -0.0079f, 0, 0}},
        {{-1, 0, 0}, {{{0, -q}, {0, q}}}, {-0.0057f, -0.0057f, 0.0171f, 0, 0.5765f, 0.5765f, 0, 0}},
        {{0, 0, 1},
         {{{0.5f, -0.5f}, {0.5f, 0.5f}}},
         {0.0041f, 0.0041f, 0.0250f, 0, 0.0003f, 0.0003f, 0.5909f, 0.5909f}},
        {{0, 0, -1}, {{{0.5f, 0.5f}, {0.5f, -0.5f}}}, {0.4634f, 0.4634f, 0.0576f, 0, 0.1940f, 0.1940f, 0, 0}}};
    for (const auto& [direction, extraction, pans] : kCases) {
        const auto gains = steering_gains(kTo5_1_2, direction);
        for (uint32_t output = 0; output < pans.size(); ++output) {
            for (uint32_t input = 0; input < 2; ++input) {
                const vmr_complex error = gains->of[output][19][input] - extraction[input] * pans[output];
                EXPECT_LT(std::sqrt(power(error)), 1e-4) << pans[0] << " to " << output;
            }
        }
    }
}

// Covers the warps, the level curves and the conversion tables between the cardinal points.
TEST(MatrixUpmixerLong, PansSmoothlyAndSymmetricallyOverTheSphere) {
    constexpr int kSteps = 400;
    for (const auto* upmix : {&kTo5_1_2, &kTo7_1_4}) {
        for (const float azimuth : {0.3f, 1.2f, 2.0f, 2.9f}) {
            std::array<float, kMaxChannels> previous{};
            for (int step = 1; step < kSteps; ++step) {
                // Walks from one quadrature pole to the other at a fixed azimuth and leaves out
                // the poles themselves, since step runs from 1 to 399.
                const float polar = 3.14159f * step / kSteps;
                const CovarianceVector v = {std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth),
                                            std::cos(polar)};
                const auto gains = steering_gains(*upmix, v);
                const auto mirrored = steering_gains(*upmix, {v.in_phase, -v.balance, v.quadrature});
                float total = 0;
                for (uint32_t output = 0; output < upmix->output_channels; ++output) {
                    const float pan = pan_of(*gains, output);
                    // Negating the balance swaps left and right. The exclusive or finds the
                    // partner in a pair, such as 4 and 5, but it would also swap 2 and 3, which
                    // are the centre and the LFE and have to match themselves.
                    ASSERT_NEAR(pan, pan_of(*mirrored, output == kCentre || output == kLfe ? output : output ^ 1),
                                1e-4);
                    // The first step has no predecessor, only the zeros of the initializer, so it
                    // is exempt.
                    ASSERT_TRUE(step == 1 || std::fabs(pan - previous[output]) < 0.06f) << step << " to " << output;
                    previous[output] = pan;
                    total += pan * pan;
                }
                ASSERT_NEAR(db_from_power(total), -2, 3) << azimuth << ", " << step;
            }
        }
    }
}

TEST(MatrixUpmixer, StaysFiniteWhereTheExtractionWeightsVanish) {
    // The weights vanish where the quadrature part is -(1 + y) cot(turn); this finds the nearest floats.
    const auto residual = [](double y) {
        const double rear = -std::sqrt(2.0) * y;
        // The turn rises smoothly from 0 to a quarter turn as rear goes from 0 to 1. Multiplying
        // the condition by the sine of the turn avoids the division in the cotangent.
        const double turn = const_math::kPi / 2 * rear * rear * (3 - 2 * rear);
        return (1 + y) * std::cos(turn) - std::sqrt(1 - y * y) * std::sin(turn);
    };
    double low = -0.4, high = -0.2;
    // The residual is negative at -0.4 and positive at -0.2, so a positive middle becomes the
    // upper end. Forty halvings shrink the interval to about 2e-13, far below the spacing of
    // floats there.
    for (int i = 0; i < 40; ++i) (residual((low + high) / 2) > 0 ? high : low) = (low + high) / 2;
    const auto gains =
        steering_gains(kTo5_1_2, {static_cast<float>(low), 0, static_cast<float>(-std::sqrt(1 - low * low))});
    // The expected answer is exactly zero in all outputs, so neither an infinity nor a NaN may
    // come from dividing by the vanished weights.
    for (uint32_t output = 0; output < 8; ++output) EXPECT_EQ(pan_of(*gains, output), 0);
}

TEST(MatrixUpmixer, RingDecoderHoldsItsHarmonics) {
    constexpr float kSecondRow[] = {0.11111111f,  0.1501306f,  0.12597454f,  0.028762158f, 0.1631183f,
                                    -0.06415003f, 0.11111111f, -0.06960686f, 0.025334826f};
    // The coefficients lie row after row with nine to a row, so the second row starts at index 9.
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(TAV_GMX_PVT_A_LTRT3D_RING_PAN_COEFS[9 + i], kSecondRow[i], 1e-7);
}

TEST(MatrixUpmixer, SendsEachSourceToItsPlaceAtTwiceThePower) {
    struct Case {
        vmr_complex left;
        uint32_t loudest;
    };
    for (const auto& [left, loudest] :
         {Case{{1, 0}, kCentre}, {{0, 0}, kRight}, {{-1, 0}, kLeftSurround}, {{0, 1}, 6}, {{0, -1}, kLeft}}) {
        Rig rig(kTo5_1_2);
        double input = 0;
        // Only the last of eight blocks is judged, when the smoothed statistics have had time to
        // settle on the source.
        for (int i = 0; i < 8; ++i) {
            rig.load_source(left, {1, 0});
            input = rig.block.energy(kLeft) + rig.block.energy(kRight);
            rig.process();
        }
        for (uint32_t channel = 0; channel < 8; ++channel) {
            // The margin of 1.3 allows for ties: a source at L = -jR reaches left and right
            // equally, so neither needs to be strictly the loudest.
            EXPECT_LT(rig.block.energy(channel), 1.3 * rig.block.energy(loudest)) << channel << " over " << loudest;
        }
        EXPECT_NEAR(db_from_power(rig.energy_of_sum() / input), db_from_power(2.0486), 0.3) << loudest;
    }
}

// Any delay between the channels puts some band near L = -jR, where the passive outputs cancel in their sum.
TEST(MatrixUpmixer, NoPhaseBetweenTheChannelsIsBoosted) {
    for (const auto* upmix : {&kTo5_1_2, &kTo7_1_4}) {
        for (const int degrees : {-60, -80, -90, -100, -110, 90}) {
            const auto phase = static_cast<float>(degrees * const_math::kPi / 180);
            Rig rig(*upmix);
            double input = 0, output = 0;
            for (int i = 0; i < 4; ++i) {
                rig.load_source({std::cos(phase), std::sin(phase)}, {1, 0});
                input += rig.block.energy(kLeft) + rig.block.energy(kRight);
                rig.process();
                for (uint32_t channel = 0; channel < upmix->output_channels; ++channel) {
                    // Energies are added here, not the outputs themselves. A gain that made up for
                    // the cancelled sum would raise every output and show up as a level far above
                    // the 1 dB that the tolerance allows.
                    output += rig.block.energy(channel);
                }
            }
            EXPECT_NEAR(db_from_power(output / input), -3, 4) << degrees << " to " << upmix->output_channels;
        }
    }
}

TEST(MatrixUpmixer, DiffuseSoundEchoesTwiceWithEachOutputsWeights) {
    Rig rig(kTo7_1_4);
    // The steering gains stay all zero, so what is heard comes from the diffuse path alone.
    auto steering = std::make_unique<Gains>(), diffuse = std::make_unique<Gains>();
    const tav_gmx_pvt_ltrt3d_stats undirected{};
    TAV_GMX_PVT_ltrt3d_calc_diffuse_gains(12, kTo7_1_4.coefs->passive_gains, &undirected, diffuse.get());
    Memory scratch(TAV_GMX_PVT_ltrt3d_apply_gains_query_scratch());
    // One impulse goes in with the first block, and the later blocks are silent. It has to appear
    // at once, then in the same slot and bin of the next two blocks with negative sign, and be
    // gone in the fourth. The real part is 2 * 0.45986 * 0.14044 * 0.98190 = 0.1268 at first, then
    // about -0.0156.
    for (const float tap : {0.9819039f, -0.90096885f * 0.13391183f, -0.43388373f * 0.13391183f, 0.0f}) {
        rig.block.reset(2);
        if (tap > 0) rig.block.at(kLeft, 2, 76) = {1, 0};
        TAV_GMX_PVT_ltrt3d_apply_gains(&rig.block.view, kTo7_1_4.inputs.data(), 12, rig.state, kTo7_1_4.coefs,
                                       kBands48k.band_ends.data(), steering.get(), diffuse.get(), scratch.get());
        EXPECT_NEAR(rig.block.at(kLeftSurround, 2, 76).re, 2 * 0.45986 * 0.14044358 * tap, 1e-5);
        EXPECT_NEAR(rig.block.at(kLeftSurround, 2, 76).im, 2 * 0.45986 * -0.31888467 * tap, 1e-5);
    }
}

TEST(MatrixUpmixer, TenOutputLayoutsAreMadeOfTheOtherTwo) {
    const auto outputs_of = [](const tav_gmx_pvt_ltrt3d_upmix& upmix) {
        Rig rig(upmix);
        std::vector<double> energies;
        for (int i = 0; i < 3; ++i) {
            rig.load_source({0.3f, 0.8f}, {-0.5f, 0});
            rig.process();
        }
        // In one band, where the outputs share their matching gain.
        for (uint32_t c = 0; c < upmix.output_channels; ++c) {
            // Dividing by the centre takes out the matching gain, which may differ between layouts
            // because it depends on all their outputs.
            energies.push_back(rig.block.energy(c, 54) / rig.block.energy(kCentre, 54));
        }
        return energies;
    };
    const auto five = outputs_of(kTo5_1_2), seven = outputs_of(kTo7_1_4);
    const auto five_four = outputs_of(*TAV_UPMIX_MODE_STEREO_TO_5D1D4_GAMING.matrix);
    const auto seven_two = outputs_of(*TAV_UPMIX_MODE_STEREO_TO_7D1D2_GAMING.matrix);
    for (uint32_t c = 0; c < 10; ++c) {
        // The first six outputs come from 5.1.2, and output 6 is compared with output 8 of 7.1.4,
        // its first top. The silent LFE has a tolerance of zero and passes only if both values are
        // equal.
        EXPECT_NEAR(five_four[c], c < 6 ? five[c] : seven[c + 2], 1e-4 * five_four[c]) << c;
        EXPECT_NEAR(seven_two[c], c < 8 ? seven[c] : five[c - 2], 1e-4 * seven_two[c]) << c;
    }
}

TEST(MatrixUpmixer, KeepsAnLfeThatItIsGivenAndSilencesAnyOther) {
    for (const uint32_t channels : {2, 4}) {
        Rig rig(kTo7_1_4);
        rig.load_ambience();
        rig.block.at(kLfe, 1, 0) = {0.5f, 0};
        // The LFE is filled in both rounds, but only a count of 4 declares it as input and keeps
        // its energy of 0.5 * 0.5. With a count of 2 the leftover value has to be cleared.
        rig.block.view.channels = channels;
        rig.process();
        EXPECT_EQ(rig.block.energy(kLfe), channels == 4 ? 0.25 : 0);
    }
}

TEST(MatrixUpmixer, AnyFlagAsksForTwelveOutputs) {
    constexpr uint32_t kInputs[] = {1, 0};
    constexpr uint32_t kMap[] = {7};
    for (const auto& [flag, upmix] : {std::pair{2, &kTo7_1_4}, {-1, &kTo7_1_4}, {0, &kTo5_1_2}}) {
        tav_gmx_pvt_ltrt3d_upmix filled{};
        TAV_GMX_PVT_ltrt3d_cqmf_set_upmix_plan(flag, kInputs, kMap, &filled);
        EXPECT_EQ(filled.coefs, upmix->coefs) << flag;
        EXPECT_EQ(filled.output_channels, upmix->output_channels) << flag;
        EXPECT_EQ(filled.inputs, (std::array<uint32_t, 2>{1, 0}));
        // The map is kept by address, so the caller's array must live as long as the filled upmix.
        // The inputs are compared by value.
        EXPECT_EQ(filled.channel_map, kMap);
    }
}

TEST(MatrixUpmixer, ResetLeavesNoTrace) {
    Rig used(kTo7_1_4), fresh(kTo7_1_4);
    // Both rigs load the first block although only one processes it. That keeps their generators
    // in step, so the second block is the same for both and the energies can be compared exactly.
    for (Rig* rig : {&used, &fresh}) rig->load_ambience();
    used.process();
    TAV_GMX_PVT_ltrt3d_cqmf_reset(used.state);
    for (Rig* rig : {&used, &fresh}) {
        rig->load_ambience();
        rig->process();
    }
    for (uint32_t channel = 0; channel < 12; ++channel) {
        EXPECT_EQ(used.block.energy(channel), fresh.block.energy(channel));
    }
}

}  // namespace
}  // namespace tav::test
