// The headphone renderer with its room, per block of 5.33 ms.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "spatial/renderer/renderer.h"
#include "spatial/renderer/tuning_blob.h"
#include "support/hybrid_block.h"
#include "support/memory.h"

namespace tav::test {
namespace {

// A head that turns in every block has all filters computed again: the worst case.
void headphone_renderer(benchmark::State& run, uint32_t channels, bool head_turns) {
    Memory memory(TAV_GMX_PVT_corvane_query_memory(channels, &renderer::kLargestRoom));
    Memory scratch(TAV_GMX_PVT_corvane_query_scratch(channels));
    tav_gmx_pvt_corvane_state* state = TAV_GMX_PVT_corvane_init(channels, memory.get());
    const tav_gmx_pvt_corvane_tuning tuning = renderer::builtin_tuning(48000);

    Random random(1);
    HybridBlock block(channels);
    std::array<tav_gmx_pvt_corvane_object, kMaxChannels> objects{};
    for (uint32_t channel = 0; channel < channels; ++channel) {
        block.fill_with_noise(channel, random, 0.1f);
        TAV_GMX_PVT_corvane_get_bed(channel + 1, &objects[channel]);
        objects[channel].follows_head = 1;
    }

    renderer::HeadRotation rotation = renderer::kHeadStraight;
    for (auto _ : run) {
        // The ears replace these two channels, and must not feed back.
        for (const uint32_t ear : {kLeft, kRight}) std::fill_n(&block.at(ear, 0, 0), kSlots * kRowBins, vmr_complex{});
        block.view.channels = channels;
        rotation[1] ^= head_turns;
        TAV_GMX_PVT_corvane_process(state, &tuning, &block.view, channels, objects.data(), rotation.data(),
                                    scratch.get());
    }
}

BENCHMARK_CAPTURE(headphone_renderer, 7_1, 8, false);
BENCHMARK_CAPTURE(headphone_renderer, 7_1_4, 12, false);
BENCHMARK_CAPTURE(headphone_renderer, 7_1_4_turning_head, 12, true);

}  // namespace
}  // namespace tav::test
