// The height virtualizer and one pair of the per-pair speaker virtualizer, per block of 5.33 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/coefs.h"
#include "spatial/height/virtualizer.h"
#include "spatial/speaker/pair.h"
#include "support/hybrid_block.h"
#include "support/memory.h"

namespace tav::test {
namespace {

// Sound takes no longer than silence, which cannot build up in a block that is used again.
void height_virtualizer(benchmark::State& run, tav_gmx_process_format format) {
    Memory memory(TAV_GMX_PVT_hp_height_query_memory());
    Memory scratch(TAV_GMX_PVT_hp_height_query_scratch(0, kMaxChannels));
    tav_gmx_pvt_hp_height* state = TAV_GMX_PVT_hp_height_init(memory.get());
    const auto& coefs = (*TAV_GMX_PVT_tav_gmx_coefs_find(48000, 1)->height_configs)[height::layout_family(format)];
    HybridBlock block(channel_count(format));
    for (auto _ : run) {
        block.view.channels = channel_count(format);
        TAV_GMX_PVT_hp_height_process(state, &coefs, &block.view, scratch.get(), 4);
    }
}

// An angle that changes in every block has two sets of filters designed again: the worst case.
void speaker_pair(benchmark::State& run, bool angle_changes) {
    const tav_gmx_pvt_coefs& coefs = *TAV_GMX_PVT_tav_gmx_coefs_find(48000, 1);
    Memory state(TAV_GMX_PVT_sv_query_memory(kMaxBands));
    std::vector<Memory> sets(kFeedAngles + 1, Memory(TAV_GMX_PVT_sv_coefs_query_memory(kBins, kMaxBands, 1)));
    tav_gmx_pvt_sv_pair pair = {.state = TAV_GMX_PVT_sv_init(kMaxBands, state.get()),
                                .working_memory = sets.back().get()};
    for (uint32_t feed = 0; feed < kFeedAngles; ++feed) pair.set_memory[feed] = sets[feed].get();

    HybridBlock block(2);
    Random random(1);
    for (const uint32_t channel : {kLeft, kRight}) block.fill_with_noise(channel, random, 0.1f);
    HybridBlock work(2);
    int32_t angle = 10;
    for (auto _ : run) {
        std::copy_n(&block.at(kLeft, 0, 0), 2 * kSlots * kRowBins, &work.at(kLeft, 0, 0));
        angle ^= angle_changes;
        tav_speaker_virtualizer_process_channel(&pair, work.view.data[kLeft], work.view.data[kRight], kSlots, 0.7f,
                                                coefs.bin_frequencies, coefs.band_ends, 48000, 90, angle, 0,
                                                coefs.sv_bin_table, nullptr);
    }
}

BENCHMARK_CAPTURE(height_virtualizer, 5_1, k5_1);
BENCHMARK_CAPTURE(height_virtualizer, 7_1_4, k7_1_4);
BENCHMARK_CAPTURE(speaker_pair, steady, false);
BENCHMARK_CAPTURE(speaker_pair, changing_angle, true);

}  // namespace
}  // namespace tav::test
