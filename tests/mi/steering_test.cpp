/*
 * Checks how content confidences become steering values, at two depths. Steering drives the whole
 * chain through its C calls, in the order initialise, enable, set, process, close, and hands back
 * the values of the last block. Mapping skips the analysis and feeds fixed confidences straight
 * into the smoothing. Both keep state from block to block, so the sequence of calls within a test
 * matters.
 */
#include "mi/steering/steering.h"

#include <cmath>
#include <cstring>

#include "mi/analyser.h"

namespace {

using namespace tav;
using namespace tav::mi;
using namespace tav::test;

constexpr double kBlocksPerSecond = 48000.0 / kBlockSamples;

class Steering {
public:
    explicit Steering(int32_t legacy, int32_t binaural, int32_t rate = 48000) {
        const tav_gmx_pvt_mi_tav_init_info info = {rate, 12, 1.0f, 1, 1};
        // Assigned in the body because state is declared before memory_, which would not exist yet
        // in an initialiser list.
        state = TAV_GMX_PVT_mi_tav_init(&info, memory_.get());
        TAV_GMX_PVT_mi_tav_set_enable(state, legacy, binaural);
    }
    ~Steering() { TAV_GMX_PVT_mi_tav_close(state); }

    // Feeds the same block of noise every time and returns the last result. At least one block is
    // needed, since nothing else fills the values.
    tav_gmx_pvt_mi_steering run(uint32_t blocks, float amplitude = 0.0f) {
        HybridBlock block(2);
        Random random(1);
        for (const uint32_t channel : {0, 1}) block.fill_with_noise(channel, random, amplitude);
        tav_gmx_pvt_mi_steering values;
        for (uint32_t i = 0; i < blocks; ++i) {
            EXPECT_EQ(TAV_GMX_PVT_mi_tav_process(state, &block.view, &values, scratch_.get()), kOk);
        }
        return values;
    }

    tav_gmx_pvt_mi_tav_state* state;

private:
    Memory memory_{TAV_GMX_PVT_mi_tav_query_memory(1)};
    Memory scratch_{TAV_GMX_PVT_mi_tav_query_scratch(1)};
};

// The mapping alone, at 48 kHz and without the start-up boost.
struct Mapping : tav_gmx_pvt_mi_smoothed_confidence {
    Mapping() {
        TAV_GMX_PVT_mi_tav_mapping_init(48000, this);
        legacy.dialogue_amount = 9;
    }

    template <typename Weight>
    float hold(double seconds, const tav_gmx_pvt_mi_confidences& confidences, Weight weight) {
        float value = 0;
        // The weight is read after every block, so a getter that keeps state of its own stays in
        // step with the smoothing.
        for (int block = 0; block < seconds * kBlocksPerSecond; ++block) {
            smooth(*this, confidences);
            value = weight(this);
        }
        return value;
    }
};

TEST(MiSteering, IsNeutralWhenOffOrAtARateWithoutModels) {
    for (const tav_gmx_pvt_mi_steering& values : {Steering(0, 0).run(9, 0.1f), Steering(1, 1, 22050).run(9, 0.1f)}) {
        const float neutral[] = {1, 1, 0, 0, 0, 0.408849f, 1};
        EXPECT_EQ(std::memcmp(&values, neutral, sizeof neutral), 0);
    }
    const tav_gmx_pvt_mi_steering binaural_only = Steering(0, 1).run(9, 0.1f);
    EXPECT_EQ(binaural_only.ieq_weight, 1.0f);
    EXPECT_EQ(binaural_only.virtualizer_amount, 1.0f);
}

TEST(MiSteering, StartsOutAsMusicUnlessDialogueIsAskedFor) {
    // The boost loses 0.2 for each amount above 4 and has reached 0 at 9: amount 5 gives 0.95 *
    // 0.8 = 0.76 after 64 silent blocks.
    for (const auto& [amount, boost] : {std::pair{0, 1.0}, {4, 1.0}, {5, 0.8}, {9, 0.0}, {16, 0.0}}) {
        Steering steering(1, 0, 32000);
        TAV_GMX_PVT_mi_tav_set_de_amount(steering.state, amount);
        EXPECT_NEAR(steering.run(64).music_confidence, 0.95 * boost, 1e-5);
    }
}

TEST(MiSteering, PregainIsUndoneOnlyForBinauralAnalysis) {
    const auto analysed_level = [](int32_t binaural, tav_gmx_pvt_log_gain pregain) {
        Steering steering(1, binaural);
        TAV_GMX_PVT_mi_tav_set_pregain(steering.state, pregain);
        steering.run(kBlocksPerFrame, 0.01f);
        const tav_gmx_pvt_mi_frame& frame = steering.state->library->internal->buffer->frame;
        // The energy comes with an exponent of its own, which has to be taken out before the
        // levels of two runs can be compared.
        return std::ldexp(frame.energy, -frame.exponent);
    };
    const float plain = analysed_level(0, 0.0f);
    EXPECT_EQ(analysed_level(0, log_gain_from_db(-20)), plain);
    EXPECT_EQ(analysed_level(1, log_gain_from_db(6)), 2 * plain);
    // Twenty is ten times the factor at +6 dB, and ten is the amplitude ratio of 20 dB.
    EXPECT_NEAR(analysed_level(1, log_gain_from_db(-20)) / plain, 20, 0.05);
}

TEST(MiMapping, SettlesWhereEachContentBelongs) {
    struct Case {
        tav_gmx_pvt_mi_confidences confidences;
        float leveler, equalizer, compressor, virtualizer, noise;
    };
    // Each leveler value is 1 - third * (1 - first), and each equalizer value is second * (1 -
    // first * first): in the fifth row 1 - 0.3 * 0.5 = 0.85 and 0.6 * 0.75 = 0.45.
    const Case cases[] = {
        {{1, 0, 0, 0, 0, 0, 0}, 1, 0, 0, 1, 1},
        {{0, 1, 0, 0, 0, 0, 0}, 1, 1, 1, 0, 1},
        {{0.1f, 0.1f, 0.95f, 0.1f, 0, 0, 0}, 0.145f, 0.099f, 0.0396f, 0.9957f, 0},
        {{0.1f, 0.1f, 0.8f, 0.1f, 0, 0, 0}, 0.28f, 0.099f, 0.0396f, 0.984f, 0.28f},
        {{0.5f, 0.6f, 0.3f, 0, 0, 0, 0}, 0.85f, 0.45f, 0.405f, 0.3f, 0.88f},
        {{0, 0.8f, 0.3f, 0.5f, 0, 0, 0}, 0.7f, 0.8f, 0.69f, 0.0667f, 1},
    };
    for (const Case& c : cases) {
        // Each weight gets a new mapping, held for 25 s so that the smoothing has settled to
        // within the tolerance.
        const auto settled = [&](auto weight) { return Mapping().hold(25, c.confidences, weight); };
        SCOPED_TRACE(&c - cases);
        EXPECT_NEAR(settled(TAV_GMX_PVT_get_zv_event_weight), c.leveler, 1e-3);
        EXPECT_NEAR(settled(TAV_GMX_PVT_get_deq_event_weight), c.equalizer, 1e-3);
        EXPECT_NEAR(settled(TAV_GMX_PVT_get_adaptive_profile_weight), c.compressor, 1e-3);
        EXPECT_NEAR(settled(TAV_GMX_PVT_get_adaptive_virtualizer_amount_event_weight), c.virtualizer, 1e-3);
        EXPECT_NEAR(settled(TAV_GMX_PVT_get_zv_noise_weight), c.noise, 1e-3);
    }
}

TEST(MiMapping, VirtualizerStepsAsideForLastingBinauralContent) {
    Mapping mapping;
    const auto amount_after = [&](double seconds, float binaural) {
        return mapping.hold(seconds, {0, 0, 0, 0, 0, binaural, 0}, TAV_GMX_PVT_mi_tav_get_binaural_virtualizer_amount);
    };
    // A short false alarm, which must not count towards the next one.
    EXPECT_EQ(amount_after(1, 0.9f), 1.0f);
    EXPECT_EQ(amount_after(30, 0.0f), 1.0f);

    EXPECT_EQ(amount_after(3.5, 0.9f), 1.0f);
    EXPECT_LT(amount_after(3, 0.9f), 0.05f);
    EXPECT_LT(amount_after(15, 0.0f), 0.01f);
    // One second of binaural content restarts the wait. Otherwise the 15 + 19 s without it would
    // be well past the 24 s within which the amount returns below.
    EXPECT_LT(amount_after(1, 0.9f), 0.01f);
    EXPECT_LT(amount_after(19, 0.0f), 0.01f);
    EXPECT_GT(amount_after(5, 0.0f), 0.95f);
}

TEST(MiMapping, VoiceChatNeedsAnUnbrokenCountdown) {
    VoiceChatSwitch voice_chat;
    const auto weight_after = [&, timing = Mapping().timing.voice_chat](int blocks, float confidence) {
        float weight = 0;
        for (int block = 0; block < blocks; ++block) weight = voice_chat.update(confidence, timing);
        return weight;
    };
    // These blocks pass the threshold and use up some 1133 of the hold. Had the zeros not
    // cancelled that, the third run would switch after about 367 + 890 = 1257 blocks instead of
    // staying at 0 for 2380.
    EXPECT_EQ(weight_after(1500, 1.0f), 0.0f);
    EXPECT_EQ(weight_after(4000, 0.0f), 0.0f);
    // 367 blocks to pass 0.6, then a hold of about 2023.
    EXPECT_EQ(weight_after(2380, 1.0f), 0.0f);
    EXPECT_GT(weight_after(400, 1.0f), 0.98f);
    EXPECT_LT(weight_after(2700, 0.0f), 0.02f);
}

}  // namespace
