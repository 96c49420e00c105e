// The dialogue enhancer on made-up band levels. Levels and gains are in dB.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>

#include "dynamics/dialogue/enhancer.h"
#include "support/memory.h"
#include "support/signals.h"

namespace tav::test {
namespace {

constexpr float kDb = log_gain_from_db(1);
constexpr uint32_t kBand = 12;  // in the midst of those that are boosted

// Syllables of 0.13 s with pauses as long, over a steady background in all groups.
struct Scene {
    // Tests name the fields they change, and C++ requires such names in the order of declaration,
    // so moving a field breaks those tests.
    float speech = -35;
    float background = -75;
    float tilt = -3;  // of the background, per band, from `kBand`
    // Level of groups 1 and 2 in all bands. When empty, they get the background instead.
    std::optional<float> others{};
    // When empty, the enhancer gets null for both confidences and runs in its legacy mode; with a
    // value it runs in the steered mode. The music confidence is used only in the latter.
    std::optional<float> speech_confidence{};
    float music_confidence = 0;
    int32_t amount = 16;
    float ducking = 0;
    float level_offset = 0;
    uint32_t groups = 3;
};

// Feeds scenes to one enhancer block by block. State carries over from one `run` to the next, so a
// test can change the scene midway and watch the reaction. `run` returns the object, so that a
// result can be read in the same expression.
class Enhancer {
public:
    explicit Enhancer(uint32_t rate = 48000)
        : state(TAV_GMX_PVT_de_init(rate, memory_.get())), storage_(3, band_layout(rate).band_count) {}

    // Whole cycles, each of which ends at the end of a syllable.
    Enhancer& run(const Scene& scene, uint32_t cycles) {
        // The first 24 blocks of a cycle are the pause and the last 24 the syllable, so whatever
        // is read after a run belongs to the end of a syllable.
        for (uint32_t block = 0; block < cycles * kCycle; ++block) step(scene, block % kCycle >= kCycle / 2);
        return *this;
    }

    float gain(uint32_t group = 0, uint32_t band = kBand) const {
        return storage_.vectors.gains.rows[group][band] / kDb;
    }
    float level() const { return storage_.vectors.levels.rows[0][kBand] / kDb; }

private:
    static constexpr uint32_t kCycle = 48;

    void step(const Scene& scene, bool is_syllable) {
        auto& [levels, gains] = storage_.vectors;
        // Only the counts follow the scene. All three rows are filled in any case.
        levels.channels = gains.channels = scene.groups;
        for (uint32_t group = 0; group < 3; ++group) {
            for (uint32_t b = 0; b < kMaxBands; ++b) {
                // The band is converted to float first, since the unsigned difference would wrap
                // around below `kBand`. With a tilt of -3, band 14 lies 6 dB below `background`.
                const float background = scene.background + scene.tilt * (static_cast<float>(b) - kBand);
                // A syllable never lowers a band: where the background is louder, it stays. Speech
                // occurs only in group 0.
                const float speech = is_syllable ? std::max(scene.speech, background) : background;
                levels.rows[group][b] = (group == 0 ? speech : scene.others.value_or(background)) * kDb;
                gains.rows[group][b] = 0;
            }
        }
        // An accumulator, cleared for every block so that it holds the report of the last one
        // only.
        reported = {};
        const float* speech = scene.speech_confidence ? &*scene.speech_confidence : nullptr;
        TAV_GMX_PVT_de_process(state, scene.ducking, scene.amount, scene.level_offset * kDb, speech,
                               speech ? &scene.music_confidence : nullptr, &levels, &gains, gain_out.data(), &reported);
    }

    // Members are initialised in order of declaration, and `state` is set up inside this memory,
    // so this has to stay above it.
    Memory memory_{TAV_GMX_PVT_de_query_memory()};

public:
    tav_gmx_pvt_de_state* state;
    // Stays zero in legacy mode. In steered mode it receives the gain of the speech group.
    BandArray gain_out{};
    tav_gmx_pvt_band_gain_accumulator reported{};

private:
    BandVectorStorage storage_;
};

TEST(DialogueEnhancer, LegacyBoostFollowsTheCurveOfTheAmount) {
    // Slope times the distance of the speech from twice the offset, in a band whose neighbours differ little.
    for (const uint32_t rate : {32000, 44100, 48000}) {
        Enhancer enhancer(rate);
        enhancer.run({.speech = -45, .background = -90, .tilt = 0}, 15);
        // The estimate lies a little low: it includes the fall at the end of each syllable.
        const float speech = enhancer.state->speech.levels[0][18] / kDb;
        EXPECT_NEAR(speech, -47, 1.5) << rate;
        // A speech level of -47 dB, for example, gives -0.667 * (-47 + 32.3) = 9.8 dB.
        EXPECT_NEAR(enhancer.gain(0, 18), -0.667 * (speech + 32.3), 0.5) << rate;
        EXPECT_LT(enhancer.gain(0, 0), 0.1f);
        // In legacy mode the gain is also added to the level. The report counts the same gain in
        // sixteenths of a decibel.
        EXPECT_NEAR(enhancer.level(), -45 + enhancer.gain(), 1e-3);
        EXPECT_NEAR(enhancer.reported[kBand], 16 * enhancer.gain(), 0.5);
        EXPECT_EQ(enhancer.gain_out, BandArray{});
    }
    // Loud speech needs no help, and neither does speech that the leveller is about to make loud.
    EXPECT_EQ(Enhancer().run({.speech = -10}, 10).gain(), 0);
    // -45 dB plus the offset of 35 gives -10 dB, the same loudness as in the case above.
    EXPECT_EQ(Enhancer().run({.speech = -45, .background = -90, .level_offset = 35}, 10).gain(), 0);
}

TEST(DialogueEnhancer, CurvesHitTheirKnotsAndGrowWithTheAmount) {
    EXPECT_FLOAT_EQ(TAV_GMX_PVT_AA_COMPR_COEFS_SLOPES_48K[0][7], -0.099365f);
    // Amount 8 lies midway between two knots, so its slope is their mean.
    EXPECT_FLOAT_EQ(TAV_GMX_PVT_AA_COMPR_COEFS_SLOPES_48K[8][19], (-0.22974f - 0.66666f) / 2);
    EXPECT_FLOAT_EQ(TAV_GMX_PVT_AA_COMPR_COEFS_OFFSETS_48K[16][5], -0.068574f);
    // 775 Hz lies 66 % of the way from 656 to 844 Hz.
    EXPECT_NEAR(TAV_GMX_PVT_AA_COMPR_COEFS_SLOPES_44K[0][6], -0.046387 * 0.6615, 1e-4);
    EXPECT_EQ(TAV_GMX_PVT_AA_COMPR_COEFS_OFFSETS_32K[16][19], 0);
    for (const float level : {-60 * kDb, -40 * kDb, -25 * kDb}) {
        for (uint32_t b = 0; b < kMaxBands; ++b) {
            float previous = 0;
            for (uint32_t amount = 0; amount < dialogue::kAmounts; ++amount) {
                // The slopes are negative or zero, so the boost shrinks as the level rises, and
                // below zero it counts as none. It may stay the same from one amount to the next
                // but must not fall.
                const float boost = std::max(0.0f, TAV_GMX_PVT_AA_COMPR_COEFS_SLOPES_48K[amount][b] *
                                                       (level - 2 * TAV_GMX_PVT_AA_COMPR_COEFS_OFFSETS_48K[amount][b]));
                EXPECT_GE(boost, previous) << "band " << b << ", amount " << amount;
                previous = boost;
            }
        }
    }
}

TEST(DialogueEnhancer, FluxTellsSyllablesFromSteadySound) {
    Enhancer enhancer;
    enhancer.run({.background = -90, .tilt = 0}, 15);
    // Group 0 has the syllables and group 1 only the steady background, so their indicators must
    // end near opposite ends of the range from -1 to 1.
    EXPECT_GT(enhancer.state->flux.groups[0].indicator, 0.8f);
    EXPECT_LT(enhancer.state->flux.groups[1].indicator, -0.95f);
}

TEST(DialogueEnhancer, BothFloorsFindTheBackgroundUnderSpeech) {
    Enhancer enhancer;
    // One enhancer serves all the scenes, so each starts from the floor the last one left. This
    // order is needed to see a floor that stays frozen and then moves.
    const auto floor = [&](const Scene& scene) { return enhancer.run(scene, 8).state->powmin.floors[0][kBand] / kDb; };
    EXPECT_NEAR(floor({.background = -60}), -60, 0.2);
    EXPECT_NEAR(floor({.background = -60, .speech_confidence = 1}), -60, 0.2);
    // Certain speech freezes the steered floor; without it the floor moves to 4 dB above the minima, or to the level.
    EXPECT_NEAR(floor({.background = -50, .speech_confidence = 1}), -60, 0.2);
    EXPECT_NEAR(floor({.background = -50, .speech_confidence = 0}), -46, 0.2);
    // Back in legacy mode, the floor follows the background down but stops at -90 dB.
    EXPECT_NEAR(floor({.background = -110}), -90, 0.2);
}

TEST(DialogueEnhancer, HissHalvesTheLargestBoost) {
    const auto hiss_measure = [](float tilt) {
        Enhancer enhancer;
        enhancer.run({.speech = -20, .background = -68, .tilt = tilt, .speech_confidence = 1}, 12);
        // Called directly on the floors that the run has found. The measure goes from 0 for a
        // background that falls towards high bands to 1 for one that rises; a flat one lies
        // midway.
        return TAV_GMX_PVT_de_hiss_process(&enhancer.state->hiss, kMaxBands, enhancer.state->powmin.floors[0].data());
    };
    EXPECT_EQ(hiss_measure(-3), 0);
    EXPECT_NEAR(hiss_measure(0), 0.5, 0.02);
    EXPECT_EQ(hiss_measure(3), 1);

    for (const float hiss : {0.0f, 1.0f}) {
        tav_gmx_pvt_de_compr_state compressor;
        TAV_GMX_PVT_de_compr_state_init(&compressor, 48000, kMaxBands);
        TAV_GMX_PVT_de_compr_set_amount(&compressor, 16);
        BandArray levels, thresholds, out;
        levels.fill(-70 * kDb);
        thresholds.fill(-80 * kDb);
        // Full certainty of speech, with levels 10 dB above their thresholds, so that only the
        // hiss holds the boost back.
        const float indicator = 1;
        for (int block = 0; block < 10; ++block) {
            TAV_GMX_PVT_de_compr_process_legacy(&compressor, 1, kMaxBands, &levels, &levels, &thresholds, &indicator,
                                                hiss, &out);
        }
        // The boost reaches 20 dB without hiss, and full hiss takes away half of it.
        EXPECT_NEAR(out[19] / kDb, 20 - 10 * hiss, 0.05);
    }
}

// The legacy hold counts further than the steered one does at the lower rates.
TEST(DialogueEnhancer, AHoldFromLegacyModeDoesNotTurnTheSteeredDecayIntoABoost) {
    tav_gmx_pvt_de_compr_state compressor;
    TAV_GMX_PVT_de_compr_state_init(&compressor, 32000, kBands32k.band_count);
    BandArray loud, soft, out;
    loud.fill(-40 * kDb);
    soft.fill(-70 * kDb);
    const float no_speech = 0;
    // Enough loud blocks to fill the hold in legacy mode. The single steered call that follows
    // takes over this count, with soft levels and no speech, and must give no gain at all.
    for (int block = 0; block < 100; ++block) {
        TAV_GMX_PVT_de_compr_process_legacy(&compressor, 1, kBands32k.band_count, &loud, &loud, &soft, &no_speech, 0,
                                            &out);
    }
    TAV_GMX_PVT_de_compr_process(&compressor, 1, kBands32k.band_count, &soft, &soft, &soft, &loud, &loud, &no_speech, 0,
                                 &out);
    EXPECT_EQ(out[kBand], 0);
}

TEST(DialogueEnhancer, SteeredLimitOpensWithSpeechAndClosesWithMusic) {
    Enhancer enhancer;
    Scene scene = {.speech = -20, .background = -80, .tilt = 0, .speech_confidence = 0, .amount = 6};
    EXPECT_EQ(enhancer.run(scene, 4).gain(), 0);

    // From the opening 2 dB toward 4.5 dB, by 0.7 % per block.
    scene.speech_confidence = 1;
    // The limit for amount 6 is 0.75 * 6 = 4.5 dB. After the 48 blocks of one cycle, 0.993^48 =
    // 0.71 of the distance of 2.5 dB remains, which gives about 2.7 dB.
    EXPECT_NEAR(enhancer.run(scene, 1).gain(), 4.5 - 2.5 * std::pow(0.993, 48), 0.01);
    // Unlike legacy mode, steered mode leaves the level alone and hands the gain out separately.
    EXPECT_FLOAT_EQ(enhancer.level(), -20);
    EXPECT_FLOAT_EQ(enhancer.gain_out[kBand] / kDb, enhancer.gain());

    // A new amount holds at once during speech.
    scene.amount = 8;
    // 0.75 * 8 = 6 dB, without the slow approach seen above.
    EXPECT_NEAR(enhancer.run(scene, 1).gain(), 6, 0.01);
    scene.music_confidence = 1;
    // Music closes the limit towards zero at the same rate: after 96 blocks about half is left,
    // near 3 dB.
    EXPECT_NEAR(enhancer.run(scene, 2).gain(), 6 * std::pow(0.993, 96), 0.01);
}

TEST(DialogueEnhancer, ADetectorResistsAfterClearEvidence) {
    dialogue::Detectors detectors;
    std::string seen;
    // After clear evidence against music, 0.6 is not enough and 0.7 is. Once music is found, 0.4
    // still counts as music, and only 0.3 ends it.
    for (const float confidence : {0.45f, 0.0f, 0.6f, 0.7f, 0.4f, 0.3f}) {
        // A call that failed to write its answer would add -1 to the string.
        int32_t is_music = -1;
        TAV_GMX_PVT_de_hysteresis_detect(&detectors, nullptr, &confidence, nullptr, &is_music);
        seen += std::to_string(is_music);
    }
    EXPECT_EQ(seen, "000110");
}

TEST(DialogueEnhancer, DucksTheOtherGroupsSlowlyAndOnlyUnderDialogue) {
    Scene scene = {.speech = -40, .background = -90, .tilt = 0, .others = -30, .speech_confidence = 1, .ducking = 0.5};
    Enhancer ducking, plain;
    // Twenty cycles to settle, then one more, over which the gain may move by at most 0.025 dB a
    // block, or 1.2 dB in all.
    ducking.run(scene, 20);
    const float before = ducking.gain(2);
    const float after = ducking.run(scene, 1).gain(2);
    EXPECT_LT(after, -0.3f);
    EXPECT_LT(ducking.gain(1), -0.3f);
    EXPECT_LE(std::abs(after - before), 48 * 0.025f);

    scene.ducking = 0;
    // 21 cycles, as many as the other enhancer has run. Exact equality shows that ducking has no
    // influence on the speech group.
    EXPECT_EQ(plain.run(scene, 21).gain(0), ducking.gain(0));
    EXPECT_EQ(plain.gain(1), 0);

    scene.ducking = 0.5;
    // The speech is now no louder than its background, so even a confidence of 1 must not duck the
    // others. Four cycles are enough to let go completely.
    scene.speech = -90;
    EXPECT_EQ(ducking.run(scene, 4).gain(2), 0);
}

TEST(DialogueEnhancer, ClearForgetsEverything) {
    // Without a confidence the legacy path is tested, with 0.3 the steered one.
    for (const std::optional<float> confidence : {std::optional<float>(), std::optional(0.3f)}) {
        const Scene scene = {.speech = -45, .others = -30, .speech_confidence = confidence, .ducking = 1};
        Enhancer used(32000), fresh(32000);
        // A scene that differs in level, tilt and ducking, so that anything left over after the
        // clear would change the results below.
        used.run({.speech = -20, .tilt = 3, .others = -10, .speech_confidence = confidence, .ducking = 1}, 6);
        // Clear keeps the amount, so its first use must be past for both.
        TAV_GMX_PVT_de_compr_set_amount(&fresh.state->compressor, scene.amount);
        // The limit opens at 2 dB, which is where it must also stand after a clear.
        fresh.state->compressor.groups[0].limit = 2 * kDb;
        TAV_GMX_PVT_de_clear(used.state);
        used.run(scene, 6);
        fresh.run(scene, 6);
        for (uint32_t group = 0; group < 3; ++group) EXPECT_FLOAT_EQ(used.gain(group), fresh.gain(group));
        // Inner values are compared as well, because a difference in them need not show in the
        // gains yet.
        EXPECT_EQ(used.state->hiss.level, fresh.state->hiss.level);
        EXPECT_EQ(used.state->duck.groups[0].depths, fresh.state->duck.groups[0].depths);
    }
}

TEST(DialogueEnhancer, FiltersMatchSumsOverTheirWindow) {
    constexpr uint32_t kLength = 3;
    const Signal input = uniform_noise(10, 1);
    Memory delay_memory(tav_gmx_pvt_vmr_ex_delay::bytes(kLength) + kRowAlignment);
    Memory sum_memory(kLength * sizeof(BandArray) + kRowAlignment);
    std::array<float, kLength> scalar_ring;
    std::array<BandArray, kLength> frame_ring;
    tav_gmx_pvt_vmr_ex_delay delay;
    tav_gmx_pvt_vmr_shift_ex_avg_filter sum;
    tav_gmx_pvt_vmr_scalar_avg_filter scalar_mean;
    tav_gmx_pvt_vmr_ex_avg_filter frame_mean;
    TAV_GMX_PVT_vmr_ex_delay_init(&delay, kLength, delay_memory.get());
    TAV_GMX_PVT_vmr_shift_ex_avg_filter_init(&sum, kLength, sum_memory.get());
    TAV_GMX_PVT_vmr_scalar_avg_filter_init(&scalar_mean, kLength, scalar_ring.data());
    TAV_GMX_PVT_vmr_ex_avg_filter_init(&frame_mean, kLength, frame_ring.data());

    for (uint32_t n = 0; n < input.size(); ++n) {
        // The window holds the current value and up to two before it: only the first value at n =
        // 0, and values 3 to 5 at n = 5.
        const float total = std::accumulate(&input[n - std::min(n, kLength - 1)], &input[n] + 1, 0.0f);
        BandArray frame, out;
        frame.fill(input[n]);
        // The delay carries a number along with each frame and returns the one from three calls
        // earlier. Until it has filled, it gives zeros for both.
        EXPECT_EQ(TAV_GMX_PVT_vmr_ex_delay_run(&delay, out.data(), frame.data(), n), n < kLength ? 0 : n - kLength);
        EXPECT_EQ(out[19], n < kLength ? 0 : input[n - kLength]);
        TAV_GMX_PVT_vmr_shift_ex_avg_filter_run(&sum, out.data(), frame.data());
        EXPECT_NEAR(out[19], total, 1e-6);
        // The means divide by the full length from the first call on, as if zeros had gone before.
        EXPECT_NEAR(TAV_GMX_PVT_vmr_scalar_avg_filter_run(&scalar_mean, input[n]), total / kLength, 1e-6);
        EXPECT_NEAR(TAV_GMX_PVT_vmr_ex_avg_filter_run(&frame_mean, frame.data())[19], total / kLength, 1e-6);
    }
}

TEST(DialogueEnhancer, StereoFadeTakesTheTargetOnlyWhileAIsSoftAndFarBelowB) {
    struct Case {
        int32_t exponent_a, exponent_b;
        float mix;
    };
    // The target wins only if exponent a is at least 30 and exceeds b by at least 20: 34 - 14 is
    // just enough, 34 - 15 is not, and 28 is too low whatever b is. The last pair has a difference
    // that does not fit in 32 bits and must still count as far apart.
    for (const Case c : {Case{34, 14, 1}, {34, 15, 0}, {28, 0, 0}, {30, 0, 1}, {INT32_MAX, INT32_MIN, 1}}) {
        tav_gmx_pvt_de_stereo_state stereo;
        TAV_GMX_PVT_de_stereo_init(&stereo, 48000);
        // Starts midway, so the fade has to move in every case, up or down.
        stereo.mix = 0.5f;
        const float power = 0.5f, source = 2;
        float target = 0;
        for (int call = 0; call < 50; ++call) {
            // The result is written over the target, so it is set anew before every call.
            // Otherwise the fades would pile up.
            target = 6;
            TAV_GMX_PVT_de_stereo_process(&stereo, &power, &power, c.exponent_a, c.exponent_b, 1, &source, &target);
        }
        // Source 2 and target 6 are 4 apart, so a finished fade gives exactly 6 or 2.
        EXPECT_EQ(target, 2 + 4 * c.mix) << c.exponent_a << ", " << c.exponent_b;
    }
}

}  // namespace
}  // namespace tav::test
