// The matrix upmixer: widens a block of game stereo in place to 5.1.2 or 7.1.4, reading a source's place from the
// level and the phase between the two channels. Each output is a steered part plus a diffuse part, which draws on the
// two blocks before as well so that the outputs differ. The chain calls it in place of the plan-driven upmixer.
//
// It makes no LFE signal. A block that arrives with an LFE row, which may hold extracted bass, keeps it as it is; any
// other gets a silent one. Band ends are at most 77.
#pragma once

#include <array>
#include <cstdint>

#include "base/arena.h"
#include "spatial/upmix/matrix/coefficients.h"
#include "spatial/upmix/matrix/gains.h"

struct alignas(tav::kRowAlignment) tav_gmx_pvt_ltrt3d_state {
    // [input][slot][bin]
    using InputBlock = std::array<std::array<std::array<vmr_complex, tav::kRowBins>, tav::kSlots>, 2>;

    std::array<InputBlock, tav::kDiffuseTaps> history;
    uint32_t ring_index;  // where the next block goes
    tav_gmx_pvt_ltrt3d_stats stats;
    const tav::BandArray* smoothing;
    const tav::TapAttenuations* tap_attenuations;
};

extern "C" {

// Four numbers.
const int32_t* TAV_GMX_PVT_ltrt3d_get_version();

uint32_t TAV_GMX_PVT_ltrt3d_cqmf_query_memory();
uint32_t TAV_GMX_PVT_ltrt3d_cqmf_query_scratch();
tav_gmx_pvt_ltrt3d_state* TAV_GMX_PVT_ltrt3d_cqmf_init(uint32_t base_rate, void* memory);
void TAV_GMX_PVT_ltrt3d_cqmf_reset(tav_gmx_pvt_ltrt3d_state* state);

// Fills `upmix` for 7.1.4 or 5.1.2.
void TAV_GMX_PVT_ltrt3d_cqmf_set_upmix_plan(int32_t has_12_outputs, const uint32_t* inputs, const uint32_t* channel_map,
                                            tav_gmx_pvt_ltrt3d_upmix* upmix);

void TAV_GMX_PVT_ltrt3d_cqmf_process(tav_gmx_pvt_ltrt3d_state* state, clvec_buffer* block,
                                     const tav_gmx_pvt_ltrt3d_upmix* upmix, const uint32_t* band_ends, uint32_t outputs,
                                     void* scratch);

// Moves the block's two `inputs` into the history and writes the outputs over the block.
uint32_t TAV_GMX_PVT_ltrt3d_apply_gains_query_scratch();
void TAV_GMX_PVT_ltrt3d_apply_gains(clvec_buffer* block, const uint32_t* inputs, uint32_t outputs,
                                    tav_gmx_pvt_ltrt3d_state* state, const tav_gmx_pvt_ltrt3d_upmix_coefs* coefs,
                                    const uint32_t* band_ends, const tav_gmx_pvt_ltrt3d_gains* steering,
                                    const tav_gmx_pvt_ltrt3d_gains* diffuse, void* scratch);

// Brings the energy of the outputs' sum to 2.05 times the input power in each band, which evens out the colouring
// that the complex gains would give.
void TAV_GMX_PVT_ltrt3d_apply_deq_gain(const tav_gmx_pvt_ltrt3d_stats* stats, const clvec_buffer* block,
                                       const uint32_t* band_ends);
}
