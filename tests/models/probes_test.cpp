// The trained models on a little real audio, through the whole core.
#include "training/probes.h"

#include <gtest/gtest.h>

#include "mi/config.h"

namespace tav::training {
namespace {

constexpr decltype(Reading::stump_sums) kTrainedSums[mi::kRates * kProbes.size()] = {
#include "models/tables/probe_readings.inc"
};

// About 0.1 in log odds. Another compiler or Vorbis decoder changes far less.
constexpr float kSumTolerance = 0.0008f;

// Whether leveller, equalizer, speech, compressor and virtualizer are mostly on. How far is a matter of statistics, for
// docs/training-results.md.
std::array<bool, 5> expected_steering(Content content) {
    const bool is_music = content == Content::kMusic;
    return {content != Content::kNoise, is_music, content == Content::kSpeech, is_music, !is_music};
}

constexpr float kSteeringTolerance = 0.4f;

class ModelsLong : public testing::TestWithParam<uint32_t> {};

TEST_P(ModelsLong, HearWhatTheyWereTrainedOnAndSteerByIt) {
    const uint32_t rate_row = GetParam();
    for (uint32_t probe = 0; probe < kProbes.size(); ++probe) {
        SCOPED_TRACE(kProbes[probe].folder);
        Reading reading{};
        ASSERT_TRUE(read_probe(probe, static_cast<int32_t>(mi::kRatesHz[rate_row]), &reading))
            << "The recordings come with the packages of scripts/recording-packages.txt.";

        const auto& trained = kTrainedSums[rate_row * kProbes.size() + probe];
        for (size_t model = 0; model < trained.size(); ++model) {
            EXPECT_NEAR(reading.stump_sums[model], trained[model], kSumTolerance)
                << "The features of model " << model << " have changed since its training: run scripts/train-models.";
        }
        const auto expected = expected_steering(kProbes[probe].content);
        for (size_t value = 0; value < expected.size(); ++value) {
            EXPECT_NEAR(reading.metadata[value], expected[value], kSteeringTolerance) << "metadata " << value;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ModelsLong, testing::Range(0u, mi::kRates));

}  // namespace
}  // namespace tav::training
