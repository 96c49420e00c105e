// The height virtualizer and one pair of the per-pair speaker virtualizer, per block of 5.33 ms.
#include <benchmark/benchmark.h>

#include "signal/rows.h"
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
    HybridBlock block(channel_count(format));
    for (auto _ : run) {
        block.view.channels = channel_count(format);
        TAV_GMX_PVT_hp_height_process(state, &height::kCoefs48k[height::layout_family(format)], &block.view,
                                      scratch.get(), 4);
    }
}

// An angle that changes in every block has two sets of filters designed again: the worst case.
void speaker_pair(benchmark::State& run, bool angle_changes) {
    constexpr std::array<float, kBins> kWeights{};
    Memory memory(bytes_for(lay_out_pair));
    Arena arena(memory.get());
    tav_gmx_pvt_sv_pair pair = lay_out_pair(arena);
    HybridBlock block(2);
    Random random(1);
    for (const uint32_t channel : {kLeft, kRight}) block.fill_with_noise(channel, random, 0.1f);
    HybridBlock work(2);
    int32_t angle = 10;
    for (auto _ : run) {
        for (const uint32_t channel : {kLeft, kRight}) copy_channel(work.view, channel, block.view, channel);
        angle ^= angle_changes;
        tav_speaker_virtualizer_process_channel(&pair, work.view.data[kLeft], work.view.data[kRight], kSlots, 0.7f,
                                                kBands48k.bin_frequencies.data(), kBands48k.band_ends.data(), 48000, 90,
                                                angle, 0, kWeights.data(), nullptr);
    }
}

BENCHMARK_CAPTURE(height_virtualizer, 5_1, k5_1);
BENCHMARK_CAPTURE(height_virtualizer, 7_1_4, k7_1_4);
BENCHMARK_CAPTURE(speaker_pair, steady, false);
BENCHMARK_CAPTURE(speaker_pair, changing_angle, true);

}  // namespace
}  // namespace tav::test
