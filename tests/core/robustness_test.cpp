// What must hold whatever is switched on and whatever the caller does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/switches.h"
#include "support/random_core.h"

namespace tav::test {
namespace {

class WithEverythingOn : public ::testing::TestWithParam<Switch> {
protected:
    static RigOptions options(int32_t rate) {
        RigOptions result = {.rate = rate};
        GetParam().open_with_the_rest(result);
        return result;
    }
};

TEST_P(WithEverythingOn, ABurstThatIsNotFiniteSoundsLikeZeros) {
    const auto play = [](std::array<float, 3> burst) {
        Rig rig(options(48000));
        GetParam().set_with_the_rest(rig, true);
        tav_gmx_output_mode_set(rig, TAV_GMX_OUTPUT_HEADPHONE, 0, nullptr);
        Audio input = noise_on_all(kStereo, rig.blocks(12), -20);
        for (Signal& channel : input) {
            for (size_t i = 100; i < rig.blocks(3); ++i) channel[i] = burst[i % burst.size()];
        }
        return rig.run(input);
    };
    EXPECT_TRUE(same_bits(play({NAN, INFINITY, -INFINITY}), play({0, 0, 0})));
}

// Sound in every mode and then silence in every mode, so that a stage is also met that was idle during the clear.
TEST_P(WithEverythingOn, SilenceAfterAClearIsSilent) {
    Rig rig(options(48000));
    GetParam().set_with_the_rest(rig, true);
    const auto play = [&](uint32_t mode, bool is_loud) {
        const tav_gmx_process_format format = mode % 3 == 0 ? k7_1_4 : mode % 3 == 1 ? kStereo : k5_1;
        tav_gmx_output_mode_set(rig, mode, 0, nullptr);
        return rig.run(is_loud ? noise_on_all(format, rig.blocks(3), -6) : silence(format, rig.blocks(3)), format);
    };
    const auto expect_silence = [&](uint32_t mode) {
        for (const Signal& out : play(mode, false)) ASSERT_EQ(peak(out), 0) << "mode " << mode;
    };
    for (uint32_t mode = 0; mode < TAV_GMX_OUTPUT_MODE_COUNT; ++mode) {
        play(mode, true);
        tav_gmx_clear(rig);
        expect_silence(mode);
    }
    for (uint32_t mode = 0; mode < TAV_GMX_OUTPUT_MODE_COUNT; ++mode) play(mode, true);
    tav_gmx_clear(rig);
    for (uint32_t mode = 0; mode < TAV_GMX_OUTPUT_MODE_COUNT; ++mode) expect_silence(mode);
}

INSTANTIATE_TEST_SUITE_P(Core, WithEverythingOn, ::testing::ValuesIn(alternatives()),
                         [](const auto& row) { return row.param.name; });

std::vector<uint8_t> random_bytes(Random& random) {
    std::vector<uint8_t> bytes(1024);
    std::ranges::generate(bytes, [&] { return random.next() >> 24; });
    return bytes;
}

// After each change the same buffer is repeated, mostly a few times and now and then for `longest_hold`, so that slow
// stages reach their extremes too. The core under test ends the program when its output is out of bounds.
void soak(RandomCore& core, Random& random, double seconds, uint32_t longest_hold) {
    while (core.seconds_played() < seconds) {
        const std::vector<uint8_t> change = random_bytes(random);
        Choices for_change(change);
        core.step(for_change);

        const std::vector<uint8_t> buffer = random_bytes(random);
        for (uint32_t count = random.next() % (random.next() % 64 == 0 ? longest_hold : 4); count > 0; --count) {
            Choices for_buffer(buffer);
            core.play(for_buffer);
        }
    }
}

void soak_instances(uint32_t count, double seconds, uint32_t longest_hold) {
    for (uint32_t seed = 0; seed < count; ++seed) {
        Random random(seed);
        const std::vector<uint8_t> kind = random_bytes(random);
        Choices choose(kind);
        RandomCore core(choose_init_info(choose));
        soak(core, random, seconds, longest_hold);
    }
}

// TAV_SOAK_MINUTES=60 in the environment makes each of the long tests play for an hour.
double soak_minutes() {
    const char* minutes = std::getenv("TAV_SOAK_MINUTES");
    return minutes != nullptr ? std::strtod(minutes, nullptr) : 5;
}

TEST(RandomChanges, KeepTheOutputBounded) { soak_instances(4, 0.5, 4); }

TEST(RandomChangesLong, KeepTheOutputBoundedOnEveryKindOfInstance) {
    soak_instances(static_cast<uint32_t>(soak_minutes() * 12), 5, 100);
}

TEST(RandomChangesLong, KeepTheOutputBoundedOnOneInstanceForLong) {
    Random random(1);
    RandomCore core(RigOptions{.content_analysis = true, .binaural_analysis = true}.info());
    soak(core, random, 60 * soak_minutes(), 1000);
}

}  // namespace
}  // namespace tav::test
