// The upmixers, per block of stereo. A block lasts 5.33 ms at 48 kHz.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "spatial/upmix/matrix/upmixer.h"
#include "spatial/upmix/plan/upmixer.h"
#include "spatial/upmix/upmix_mode.h"
#include "support/hybrid_block.h"
#include "support/memory.h"

namespace tav::test {
namespace {

// Times two kinds of upmixer on the same stereo noise. run_on_noise() owns the input and the loop,
// while plan_upmix() and matrix_upmix() open their upmixer and pass in a call that processes one
// block. The upmixers work in place, so the noise is copied afresh into the working block before
// each call; otherwise they would be fed their own output. That copy is part of the time reported.
template <typename Process>
void run_on_noise(benchmark::State& state, Process process) {
    HybridBlock input(2), block(2);
    Random random(1);
    for (const uint32_t channel : {kLeft, kRight}) input.fill_with_noise(channel, random, 0.1f);
    for (auto _ : state) {
        for (const uint32_t channel : {kLeft, kRight}) {
            std::copy_n(&input.at(channel, 0, 0), kSlots * kRowBins, &block.at(channel, 0, 0));
        }
        process(&block.view);
    }
}

void plan_upmix(benchmark::State& state, const tav_gmx_pvt_upmix_mode& mode, bool to_loudspeakers) {
    const auto* info = &TAV_GMX_PVT_TAV_GMX_NGCS_MEMORY_INFO;
    Memory memory(TAV_GMX_PVT_ngcs_query_memory(info)), scratch(TAV_GMX_PVT_ngcs_query_scratch(info));
    // The same info goes to the queries, the init and the processing, which ties the memory to the
    // layout in use.
    tav_gmx_pvt_ngcs* upmixer = TAV_GMX_PVT_ngcs_init(info, memory.get());
    // Capturing by reference is enough, since run_on_noise() makes its last call before it
    // returns.
    run_on_noise(state, [&](clvec_buffer* block) {
        TAV_GMX_PVT_ngcs_process(upmixer, block, mode.plan, kBands48k.band_ends.data(), &kUpmixCoefs48k, info,
                                 to_loudspeakers, false, to_loudspeakers, false, scratch.get());
    });
}

void matrix_upmix(benchmark::State& state, const tav_gmx_pvt_upmix_mode& mode) {
    Memory memory(TAV_GMX_PVT_ltrt3d_cqmf_query_memory()), scratch(TAV_GMX_PVT_ltrt3d_cqmf_query_scratch());
    // The rate has to match the 48 kHz band table passed to the processing below.
    tav_gmx_pvt_ltrt3d_state* upmixer = TAV_GMX_PVT_ltrt3d_cqmf_init(48000, memory.get());
    run_on_noise(state, [&](clvec_buffer* block) {
        TAV_GMX_PVT_ltrt3d_cqmf_process(upmixer, block, mode.matrix, kBands48k.band_ends.data(),
                                        mode.matrix->output_channels, scratch.get());
    });
}

BENCHMARK_CAPTURE(plan_upmix, virtual_5_1, TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_5CH1, false);
BENCHMARK_CAPTURE(plan_upmix, virtual_5_1_2, TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_5D1D2, false);
BENCHMARK_CAPTURE(plan_upmix, loudspeakers_7_1_2, TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_7D1D2, true);
// The number of output channels comes from the mode's matrix, so another mode needs no change in
// matrix_upmix().
BENCHMARK_CAPTURE(matrix_upmix, to_7_1_4, TAV_UPMIX_MODE_STEREO_TO_7D1D4_GAMING);

}  // namespace
}  // namespace tav::test
