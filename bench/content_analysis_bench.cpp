// The content analysis, per stereo block of 5.33 ms. One block in eight ends a clip and does nearly all the work, so
// that block is reported beside the mean.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <vector>

#include "mi/steering/steering.h"
#include "support/hybrid_block.h"
#include "support/memory.h"

namespace tav::test {
namespace {

constexpr uint32_t kBlocksPerClip = 8;
// Longer than the longest history, and with pauses, so that no feature takes a short cut.
constexpr uint32_t kLoopBlocks = 1400;

// Made of few blocks, which stay in the cache as the chain's own block does.
class SyllablesOfNoise {
public:
    SyllablesOfNoise() {
        constexpr uint32_t kLevels = 32;
        Random random(1);
        for (uint32_t level = 0; level < kLevels; ++level) {
            HybridBlock& block = levels_.emplace_back(2);
            for (const uint32_t channel : {kLeft, kRight}) block.fill_with_noise(channel, random, 0.004f * level);
        }
        for (uint32_t i = 0; i < kLoopBlocks; ++i) {
            const double envelope = std::fabs(std::sin(0.07 * i)) * (0.6 + 0.39 * random.uniform());
            loop_.push_back(&levels_[static_cast<size_t>(envelope * kLevels)].view);
        }
    }

    const clvec_buffer* block(uint32_t index) const { return loop_[index % kLoopBlocks]; }

private:
    std::deque<HybridBlock> levels_;
    std::vector<const clvec_buffer*> loop_;
};

void content_analysis(benchmark::State& run, bool legacy, bool binaural) {
    using Clock = std::chrono::steady_clock;
    Memory memory(TAV_GMX_PVT_mi_tav_query_memory(binaural));
    Memory scratch(TAV_GMX_PVT_mi_tav_query_scratch(binaural));
    const tav_gmx_pvt_mi_tav_init_info info = {48000, kMaxChannels, 1.0f, 1, binaural};
    tav_gmx_pvt_mi_tav_state* state = TAV_GMX_PVT_mi_tav_init(&info, memory.get());
    TAV_GMX_PVT_mi_tav_set_enable(state, legacy, binaural);

    const SyllablesOfNoise input;
    tav_gmx_pvt_mi_steering steering;
    uint32_t count = 0;
    const auto process = [&] { TAV_GMX_PVT_mi_tav_process(state, input.block(count++), &steering, scratch.get()); };
    while (count < kLoopBlocks) process();

    std::chrono::duration<double, std::micro> clip_time{};
    for (auto _ : run) {
        if (count % kBlocksPerClip != kBlocksPerClip - 1) {
            process();
            continue;
        }
        const Clock::time_point start = Clock::now();
        process();
        clip_time += Clock::now() - start;
    }
    run.counters["clip_block_us"] = {clip_time.count() * kBlocksPerClip, benchmark::Counter::kAvgIterations};
}
BENCHMARK_CAPTURE(content_analysis, speech_and_music, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(content_analysis, binaural, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(content_analysis, both, true, true)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tav::test
