// Virtual bass adds harmonics of the front pair's lowest bass to both front channels. It multiplies the phase of each
// bin of a fine spectrum and keeps its magnitude, so the harmonics follow the level of their source and two notes
// hardly intermodulate. Every channel is delayed by 16 slots, in every mode. The core runs it between the output matrix
// and the end of the chain.
#pragma once

#include <cstdint>

#include "dsp/fft/fft.h"
#include "dynamics/bass/delay_ring.h"
#include "dynamics/bass/virtual_bass/params.h"
#include "dynamics/bass/virtual_bass/transposer.h"
#include "signal/block.h"

namespace tav {

inline constexpr uint32_t kVirtualBassDelaySlots = 16;

}  // namespace tav

struct tav_gmx_pvt_virtual_bass_state {
    tav_gmx_pvt_bass_delay_ring ring;  // for twelve channels

    tav::BassSignal signal;
    std::array<tav::BandOverlap, 2> overlap{};

    const vmr_fft_pair* fft_forward_256 = nullptr;
    const vmr_fft_pair* fft_inverse_32 = nullptr;
    const vmr_fft_pair* fft_inverse_8 = nullptr;
    const vmr_fft_pair* fft_inverse_4 = nullptr;
    const tav_gmx_pvt_virtual_bass_coefs* coefs = nullptr;
};

extern "C" {

uint32_t TAV_GMX_PVT_virtual_bass_query_memory();
uint32_t TAV_GMX_PVT_virtual_bass_query_scratch();
tav_gmx_pvt_virtual_bass_state* TAV_GMX_PVT_virtual_bass_init(const tav_gmx_pvt_virtual_bass_coefs* coefs,
                                                              void* memory);
void TAV_GMX_PVT_virtual_bass_close(tav_gmx_pvt_virtual_bass_state* state);

// In samples, for a filterbank of `bands` bands.
uint32_t TAV_GMX_PVT_virtual_bass_get_latency(uint32_t bands);

// The transposer; everything; the dry signal of the channels first..last.
void TAV_GMX_PVT_virtual_bass_clear_vb_processing_buf(tav_gmx_pvt_virtual_bass_state* state);
void TAV_GMX_PVT_virtual_bass_clear_buffer(tav_gmx_pvt_virtual_bass_state* state);
void TAV_GMX_PVT_virtual_bass_clear_delayline_buf(tav_gmx_pvt_virtual_bass_state* state, uint32_t first, uint32_t last);
// Of the channels first..end - 1.
void TAV_GMX_PVT_virtual_bass_delayline_buf_attenuate(tav_gmx_pvt_virtual_bass_state* state, uint32_t first,
                                                      uint32_t end, float gain);

// In place, on the block's hybrid bins only.
void TAV_GMX_PVT_virtual_bass_process(tav_gmx_pvt_virtual_bass_state* state,
                                      const tav_gmx_pvt_virtual_bass_active* active,
                                      const tav_gmx_pvt_cqmf_block* block, void* scratch);
}
