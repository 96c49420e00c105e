// Two cores whose memory starts as zeros and as NaNs must give the same bits, which finds every read of a value that
// nobody wrote. Their blocks have exactly the queried sizes, so the sanitizers find every overrun.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/const_math.h"
#include "core/switches.h"

namespace tav::test {
namespace {

constexpr size_t kBlocksPerStep = 2;
constexpr auto kMatrix =
    const_math::tabulate<int32_t, kMaxChannels * kMaxChannels>([](size_t i) { return i % 5 * 2000; });

class Twins {
public:
    explicit Twins(const RigOptions& options, size_t misalignment = 1)
        : zeros_(filled(options, 0x00, 0)),
          nans_(filled(options, 0xFF, misalignment)),
          noise_(noise_on_all(k7_1_4, zeros_.blocks(kBlocksPerStep), -20)),
          max_channels_(options.max_channels) {}

    void on_both(const std::function<void(tav_gmx_instance*)>& call) {
        call(zeros_);
        call(nans_);
    }

    // Every pair of input layout and mode, or with `stride` a share of them in which each layout and mode appears.
    void sweep(uint32_t stride = 1, uint32_t phase = 0) {
        for (uint32_t mode = 0; mode < TAV_GMX_OUTPUT_MODE_COUNT; ++mode) {
            for (uint32_t layout = (mode + phase) % stride; layout < kInputFormats.size(); layout += stride) {
                step(kInputFormats[layout], mode, (mode + layout) % 3 == 0);
                if (::testing::Test::HasFailure()) return;
            }
        }
    }

private:
    static RigOptions filled(RigOptions options, uint8_t fill, size_t misalignment) {
        options.fill = fill;
        options.misalignment = misalignment;
        return options;
    }

    // A mode with more channels than the instance has room for can only be reached through a matrix.
    void step(tav_gmx_process_format format, uint32_t mode, bool wants_matrix) {
        const bool has_matrix = wants_matrix || tav_gmx_get_process_channels(mode) > max_channels_;
        const uint32_t outputs = mode % 2 == 0 ? max_channels_ : 2;
        on_both(
            [&](auto* core) { tav_gmx_output_mode_set(core, mode, outputs, has_matrix ? kMatrix.data() : nullptr); });
        const Audio input(noise_.begin(), noise_.begin() + channel_count(format));
        const Audio expected = zeros_.run(input, format);
        EXPECT_TRUE(same_bits(nans_.run(input, format), expected) && std::ranges::all_of(expected, is_finite))
            << "rate " << zeros_.rate() << ", mode " << mode << (has_matrix ? " with a matrix" : "") << ", format 0x"
            << std::hex << format;
    }

    Rig zeros_;
    Rig nans_;
    Audio noise_;
    int32_t max_channels_;
};

std::string name_of(const ::testing::TestParamInfo<Switch>& info) { return info.param.name; }

class MemorySweepDefaults : public ::testing::TestWithParam<std::tuple<int32_t, int32_t>> {};

TEST_P(MemorySweepDefaults, EveryLayoutInEveryMode) {
    Twins({.rate = std::get<0>(GetParam()), .max_channels = std::get<1>(GetParam())}).sweep();
}

INSTANTIATE_TEST_SUITE_P(Core, MemorySweepDefaults,
                         ::testing::Combine(::testing::Values(48000, 96000), ::testing::Values(2, 12)));

class MemorySweepTogether : public ::testing::TestWithParam<Switch> {};

// On, cleared, and off again, at the rates with the fewest bands and the widest rows among others.
TEST_P(MemorySweepTogether, ASampleOfLayoutsAndModes) {
    uint32_t phase = 0;
    for (const int32_t rate : {32000, 96000, 176400}) {
        RigOptions options = {.rate = rate, .max_channels = rate == 96000 ? 2 : 12};
        GetParam().open_with_the_rest(options);
        Twins twins(options, 1 + 11 * phase);
        twins.on_both([](auto* core) { GetParam().set_with_the_rest(core, true); });
        twins.sweep(kInputFormats.size(), ++phase);
        if (rate != 96000) continue;
        twins.on_both(tav_gmx_clear);
        twins.on_both([](auto* core) { GetParam().set_with_the_rest(core, false); });
        twins.sweep(kInputFormats.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Core, MemorySweepTogether, ::testing::ValuesIn(alternatives()), name_of);

void sweep_in_full(const Switch& row, bool with_the_rest) {
    for (const int32_t rate : {48000, 96000}) {
        RigOptions options = {.rate = rate};
        with_the_rest ? row.open_with_the_rest(options) : row.open(options);
        Twins twins(options);
        twins.on_both([&](auto* core) { with_the_rest ? row.set_with_the_rest(core, true) : row.set(core, true); });
        twins.sweep();
    }
}

using MemorySweepAloneLong = ::testing::TestWithParam<Switch>;
TEST_P(MemorySweepAloneLong, EveryLayoutInEveryMode) { sweep_in_full(GetParam(), false); }
INSTANTIATE_TEST_SUITE_P(Core, MemorySweepAloneLong, ::testing::ValuesIn(all_switches()), name_of);

using MemorySweepTogetherLong = ::testing::TestWithParam<Switch>;
TEST_P(MemorySweepTogetherLong, EveryLayoutInEveryMode) { sweep_in_full(GetParam(), true); }
INSTANTIATE_TEST_SUITE_P(Core, MemorySweepTogetherLong, ::testing::ValuesIn(alternatives()), name_of);

// To the leveller and its two companions a clear is only a change of programme, and the data bass goes on with its
// fade.
std::vector<Switch> switches_that_forget() {
    const std::set<std::string> remembering = {"Leveler", "IntelligentEqualizer", "VolumeModeler", "DataBass"};
    std::vector<Switch> rows;
    std::ranges::copy_if(all_switches(), std::back_inserter(rows),
                         [&](const Switch& row) { return !remembering.contains(row.name); });
    return rows;
}

using ClearedCore = ::testing::TestWithParam<Switch>;

// Loud audio moves every envelope and fills every delay, which the soft audio after the clear would show.
TEST_P(ClearedCore, SoundsLikeANewOne) {
    RigOptions options;
    GetParam().open(options);
    Rig used(options);
    Rig fresh(options);
    for (tav_gmx_instance* core : std::array<tav_gmx_instance*, 2>{used, fresh}) {
        tav_gmx_output_mode_set(core, TAV_GMX_OUTPUT_HEADPHONE_HEIGHT, 0, nullptr);
        GetParam().set(core, true);
    }
    used.run(noise_on_all(kStereo, used.blocks(24), -18));
    tav_gmx_clear(used);

    const Audio soft = noise_on_all(kStereo, used.blocks(16), -45, 2);
    EXPECT_TRUE(same_bits(used.run(soft), fresh.run(soft)));
}

INSTANTIATE_TEST_SUITE_P(Core, ClearedCore, ::testing::ValuesIn(switches_that_forget()), name_of);

TEST(MemorySweep, AnyMisalignmentFits) {
    for (size_t misalignment = 0; misalignment < 32; ++misalignment) {
        Rig rig({.rate = 192000, .max_channels = 2, .misalignment = misalignment});
        EXPECT_TRUE(is_finite(rig.run(silence(kStereo, rig.blocks(1)))[0]));
    }
}

}  // namespace
}  // namespace tav::test
