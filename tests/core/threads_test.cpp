// One thread works every setter and getter while another processes. ThreadSanitizer watches the instance, and the rig
// checks that process writes as many channels as prepare reported.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/const_math.h"
#include "core/switches.h"

namespace tav::test {
namespace {

constexpr uint32_t kBuffers = 48;
constexpr auto kMatrix = const_math::tabulate<int32_t, kMaxChannels * kMaxChannels>([](size_t) { return 4096; });

void work_side_by_side(const Switch& row, int32_t rate) {
    RigOptions options = {.rate = rate};
    row.open_with_the_rest(options);
    Rig rig(options);

    // Relaxed, so that the two threads keep pace without the counters hiding a race.
    std::atomic<uint32_t> buffers = 0;
    std::atomic<uint32_t> rounds = 0;
    std::thread control([&] {
        for (uint32_t round = 0; buffers.load(std::memory_order_relaxed) < kBuffers; ++round) {
            row.set_with_the_rest(rig, round % 4 != 0);
            tav_gmx_output_mode_set(rig, round % TAV_GMX_OUTPUT_MODE_COUNT, 1 + round % 5,
                                    round % 3 == 0 ? kMatrix.data() : nullptr);
            rounds.store(round + 1, std::memory_order_relaxed);
            while (buffers.load(std::memory_order_relaxed) < std::min(round, kBuffers)) std::this_thread::yield();
        }
    });

    for (uint32_t buffer = 0; buffer < kBuffers; ++buffer) {
        while (rounds.load(std::memory_order_relaxed) <= buffer) std::this_thread::yield();
        const tav_gmx_process_format format = buffer / 8 % 2 == 0 ? kStereo : kInputFormats[buffer / 2 % 8];
        for (const Signal& out : rig.run(noise_on_all(format, rig.blocks(1), -20), format)) EXPECT_TRUE(is_finite(out));
        buffers.store(buffer + 1, std::memory_order_relaxed);
    }
    control.join();
}

using CoreThreads = ::testing::TestWithParam<Switch>;

TEST_P(CoreThreads, SettersRunBesideProcessing) {
    for (const int32_t rate : {48000, 96000}) work_side_by_side(GetParam(), rate);
}

INSTANTIATE_TEST_SUITE_P(Core, CoreThreads, ::testing::ValuesIn(alternatives()),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace tav::test
