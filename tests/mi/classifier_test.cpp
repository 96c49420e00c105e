/*
 * Checks how boosted models turn features into probabilities, which features the stored records
 * may read, and how the classifier joins its models' answers. The first tests call evaluate or
 * walk the record table directly. The others go through MiClassifier, which puts its own stumpless
 * models into the classifier state, so that a chosen bias alone fixes each model's answer.
 * classify() then runs one clip, which the classifier changes in place, and the tests read both
 * the output record and the changed values. The state lives on between clips, so a test of lasting
 * evidence resets it first.
 */
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "mi/analyser.h"

namespace {

using namespace tav::mi;
using namespace tav::test;

double logistic(double x) { return 1 / (1 + std::exp(-x)); }

TEST(MiModel, IsALogisticOfRamps) {
    static tav_gmx_pvt_adaboost_model model = {
        2, -0.5f, 0.8f, {{1, 7, 0.5f, 0.6f, 0.25f}, {0, 11, -0.25f, 0.9f, 0.0f}}};
    // The first ramp ends 1/512 from its threshold, the second 1/16.
    struct Case {
        float features[2];
        double weighted_ramps;
    };
    // A ramp runs from -1 to 1 across its threshold and is multiplied by its weight. In the second
    // case feature 1 lies 1/1024 above 0.25, half of 1/512, and gives 0.5 * 0.6 = 0.3; feature 0
    // lies 1/32 above 0, half of 1/16, and its negative slope gives -0.5 * 0.9 = -0.45. The third
    // case drives both to their ends, 0.6 + 0.9 = 1.5. NaN must count as the lower end of both
    // ramps, so that the result stays a number.
    for (const Case& c : {Case{{0.0f, 0.25f}, 0}, Case{{0x1p-5f, 0.25f + 0x1p-10f}, 0.3 - 0.45}, Case{{-1, 1}, 1.5},
                          Case{{NAN, NAN}, -1.5}}) {
        const Verdict verdict = evaluate(model, c.features);
        EXPECT_NEAR(verdict.stump_sum, c.weighted_ramps / 64, 1e-8);
        EXPECT_NEAR(verdict.probability, logistic(2 * c.weighted_ramps - 0.1), 1e-6);
    }
    // Without stumps no feature is read, so the pointer may be null. This bias is the one the
    // refinement record opens with, and it counts by a quarter where the 0.8 above counted by an
    // eighth.
    model.stump_count = 0;
    model.bias = 0.54312f;
    EXPECT_NEAR(evaluate(model, nullptr).probability, logistic(-0.54312 / 4), 1e-6);
}

TEST(MiModel, RecordsReadOnlyTheFeaturesOfTheirModel) {
    // The first stage must not read the probabilities that it leaves for the second, nor the second its own slot's
    // last value; the cues count from their own start. The refinement may read everything up to the long energies, but
    // learns neither from the first stage's probabilities, which it meets only when the second stage has run, nor from
    // the ratios that are always zero.
    struct Range {
        uint16_t first;
        uint16_t last;
    };
    // Both ends of a range belong to it. The refinement's gap from 420 to 455 leaves out the first
    // stage's four probabilities and the 32 ratios after them.
    const std::array<std::vector<Range>, kModels> kFeatures = {
        {{{1, 418}}, {{1, 418}}, {{1, 417}}, {{1, 402}}, {{1, 422}}, {{0, 198}}, {{1, 419}, {456, 483}}}};
    for (uint32_t model = 0; model < kModels; ++model) {
        SCOPED_TRACE(model);
        for (const auto& record : std::span(TAV_GMX_PVT_p_adaboost_hcqmf_model_tab[model], kRates)) {
            EXPECT_EQ(record.stump_count, std::size(record.stumps));
            EXPECT_GE(record.scale, -0.565f);
            EXPECT_LE(record.scale, -0.509f);
            // A failed expectation on the count does not end the test, so the cap keeps a wrong
            // count from taking the loop past 500 stumps.
            for (const auto& stump : std::span(record.stumps, std::min<size_t>(record.stump_count, 500))) {
                EXPECT_TRUE(std::ranges::any_of(
                    kFeatures[model],
                    [&](const Range& range) { return stump.feature >= range.first && stump.feature <= range.last; }))
                    << "feature " << stump.feature;
                EXPECT_LE(stump.shift, 11);
            }
        }
    }
}

TEST(MiModel, FourRecordsAt48kHzOpenAsTheLibraryAlwaysHas) {
    struct Opening {
        Model model;
        tav_gmx_pvt_adaboost_model start;
    };
    for (const Opening& opening : {
             Opening{kSpeechModel,
                     {500, -0.515375495f, 0.302047998f, {{390, 7, 0.670133531f, 0.632933021f, 0.00726539083f}}}},
             Opening{kMusicModel,
                     {500, -0.545163989f, -0.242888004f, {{243, 8, 0.759920001f, 0.361891001f, 0.0211401563f}}}},
             Opening{kBinauralModel,
                     {500, -0.529753506f, 0.239327997f, {{97, 5, 0.822411716f, 0.514060020f, 0.0161718447f}}}},
             Opening{kRefinementModel,
                     {500, -0.522354007f, 0.543120027f, {{460, 11, -0.397340030f, 0.837194979f, 0.169054002f}}}},
         }) {
        SCOPED_TRACE(opening.model);
        const tav_gmx_pvt_adaboost_model& record = TAV_GMX_PVT_p_adaboost_hcqmf_model_tab[opening.model][0];
        const tav_gmx_pvt_adaboost_stump &stump = record.stumps[0], &expected = opening.start.stumps[0];
        // Nine significant digits are enough to name one float, so these compare for equality
        // without a tolerance.
        EXPECT_EQ(record.scale, opening.start.scale);
        EXPECT_EQ(record.bias, opening.start.bias);
        EXPECT_EQ(std::tie(stump.feature, stump.shift, stump.slope, stump.weight, stump.threshold),
                  std::tie(expected.feature, expected.shift, expected.slope, expected.weight, expected.threshold));
    }
}

TEST(MiModel, EachRateGetsItsOwnRecords) {
    for (const auto& [rate, row] : {std::pair{48000, 0}, {44100, 1}, {32000, 2}}) {
        const Analyser analyser(mi_defaults(kSteeringMode, 1, rate));
        const auto& models = analyser.library->internal->classifier->models;
        for (uint32_t model = 0; model < kModels; ++model) {
            // Pointers are compared, so the analyser must use the table's own row and not a copy
            // with equal contents.
            EXPECT_EQ(models[model], TAV_GMX_PVT_p_adaboost_hcqmf_model_tab[model] + row) << rate;
        }
    }
}

// A classifier whose models answer what the test tells them to.
class MiClassifier : public testing::Test {
protected:
    MiClassifier() {
        const vmr_milib_init_config config = mi_defaults();
        state = TAV_GMX_PVT_classifier_init(memory.get(), &config);
        TAV_GMX_PVT_classifier_set_legacy_enable(state, 1);
        TAV_GMX_PVT_classifier_set_binaural_enable(state, 1);
        // The state keeps pointers into the vector, which hold because its size never changes
        // after construction.
        for (uint32_t model = 0; model < kModels; ++model) state->models[model] = &models[model];
    }

    void classify(const std::array<double, kModels>& answers, float log_energy = 1.0f) {
        for (uint32_t model = 0; model < kModels; ++model) {
            // A model without stumps answers 1 / (1 + exp(bias / 8)), and this solves that for the
            // bias: an answer of 0.8 takes 8 * ln(0.25) = -11.09. Answers of exactly 0 or 1 have
            // no finite bias.
            models[model].bias = static_cast<float>(8 * std::log(1 / answers[model] - 1));
        }
        // The classifier scales the values in place, so each clip needs a fresh fill.
        values.fill(1.0f);
        values[0] = log_energy;
        tav_gmx_pvt_mi_clip_ready clip = {1, 420, values.data(), 1, 200, &values[484]};
        TAV_GMX_PVT_classifier_process(state, &clip, &output);
        EXPECT_FALSE(clip.legacy_ready || clip.binaural_ready);
    }

    Memory memory{TAV_GMX_PVT_classifier_query_memory()};
    std::vector<tav_gmx_pvt_adaboost_model> models{kModels};
    tav_gmx_pvt_classifier_state* state;
    tav_gmx_pvt_mi_clip_vector values;
    tav_gmx_pvt_mi_output_record output{};
};

TEST_F(MiClassifier, ScalesTheClipAndFeedsTheSecondStage) {
    classify({0.8, 0.1, 0.2, 0.3, 0.9, 0.7, 0.5});
    EXPECT_NEAR(output.speech.probability, 0.8, 1e-6);
    EXPECT_NEAR(output.class2.probability, 0.2, 1e-6);
    EXPECT_NEAR(output.class3.probability, 0.3, 1e-6);
    EXPECT_NEAR(output.second_stage.probability, 0.9, 1e-6);
    EXPECT_NEAR(output.binaural.probability, 0.7, 1e-6);
    // The fill of ones shows each scaling: 0.5 for halved features, 1/64 for cues. Positions 420
    // to 423 hold half of the first stage's answers, and 424 and 455 keep their 1.
    const std::pair<int, double> seen[] = {{419, 0.5},  {420, 0.4},      {421, 0.05},    {422, 0.1},
                                           {423, 0.15}, {424, 1},        {455, 1},       {456, 0.5},
                                           {483, 0.5},  {484, 1.0 / 64}, {683, 1.0 / 64}};
    for (const auto& [position, value] : seen) EXPECT_NEAR(values[position], value, 1e-6) << position;

    // At a speech probability of 0.3 the second stage's own 0.9 does not come through, and the
    // output is exactly 0.5.
    classify({0.3, 0.1, 0.2, 0.3, 0.9, 0.7, 0.5});
    EXPECT_EQ(output.second_stage.probability, 0.5f);

    // With this model absent the clip is not even halved, so position 419 keeps its 1, and the
    // refinement's 0.9 leaves music at 0.1.
    state->models[kClass2Model] = nullptr;
    classify({0.8, 0.1, 0.2, 0.3, 0.9, 0.7, 0.9});
    EXPECT_EQ(values[419], 1.0f);
    EXPECT_NEAR(output.music.probability, 0.1, 1e-6);
}

TEST_F(MiClassifier, FadesOutNearSilenceButForBinaural) {
    // A quarter of 0.003125 leaves a quarter of the faded answers: 0.8 becomes 0.2 and 0.9 becomes
    // 0.225. The second stage still gave its 0.9, so it goes by speech before the fade.
    classify({0.8, 0.1, 0.2, 0.3, 0.9, 0.7, 0.5}, 0.003125f / 4);
    EXPECT_NEAR(output.speech.probability, 0.2, 1e-6);
    EXPECT_NEAR(output.second_stage.probability, 0.225, 1e-6);
    EXPECT_NEAR(output.binaural.probability, 0.7, 1e-6);
}

TEST_F(MiClassifier, RefinementRaisesMusicAsItsEvidenceLasts) {
    const auto music_after = [&](int clips, const std::array<double, kModels>& answers) {
        TAV_GMX_PVT_classifier_reset(state);
        for (int i = 0; i < clips; ++i) classify(answers);
        return output.music.probability;
    };
    const std::array<double, kModels> rap = {0.9, 0.2, 0.1, 0.1, 0.5, 0.5, 0.95};
    // Music may rise by 0.95 of the 0.8 it lacks, so by 0.76 to 0.96. The first clip grants 0.511
    // of that at once; the other 0.489 is weighted by an average that has moved only 1/256 of the
    // way to 0.95. Together that gives about 0.589, and 300 clips bring the full rise.
    const double trust = logistic(9.2 * 0.01 * (0.96 - 0.5));
    EXPECT_NEAR(music_after(1, rap), 0.2 + 0.76 * (trust + (1 - trust) * 0.95 / 256), 1e-5);
    EXPECT_NEAR(music_after(300, rap), 0.96, 1e-3);
    // Talk, sure music, and noise well ahead of both.
    EXPECT_NEAR(music_after(300, {0.9, 0.05, 0.1, 0.1, 0.5, 0.5, 0.02}), 0.05, 1e-3);
    // Music at 0.96 has 0.04 left to gain and takes half of it, although the refinement answers
    // only 0.01.
    EXPECT_NEAR(music_after(300, {0.1, 0.96, 0.1, 0.1, 0.5, 0.5, 0.01}), 0.98, 1e-3);
    // Noise leads speech by 0.15 here, more than the whole margin, so nothing is added. In the
    // next case the lead is 0.3625 - 0.3 = 0.0625, half of a margin of 0.125.
    EXPECT_NEAR(music_after(1, {0.3, 0.2, 0.1, 0.45, 0.5, 0.5, 0.95}), 0.2, 1e-6);
    // Noise half the margin ahead halves the rise.
    EXPECT_NEAR(music_after(300, {0.3, 0.2, 0.1, 0.3625, 0.5, 0.5, 0.95}), 0.58, 1e-3);
}

}  // namespace
