/*
 * Delays a block through a ring and, in the modes that make harmonics, adds those to the delayed
 * signal of at most two channels. The block goes into the ring first, its bass passes through the
 * transposer frame by frame, and the ring is read back over the block last. The signal and the
 * overlap carry the transposer from one block to the next, while the spectra live in the caller's
 * scratch for a single call.
 */
#include "dynamics/bass/virtual_bass/virtual_bass.h"

#include <algorithm>

using namespace tav;

namespace {

using State = tav_gmx_pvt_virtual_bass_state;

struct Layout {
    State* state;
    tav_gmx_pvt_bass_delay_ring ring;
};

// Serves both to measure the memory and to place the state in it, so the size asked for and the
// layout used cannot drift apart.
Layout lay_out(Arena& arena) {
    return {arena.make<State>(1, kRowAlignment),
            lay_out_delay_ring(arena, kMaxChannels, kVirtualBassDelaySlots, kRowBins)};
}

struct Work {
    Spectrum spectrum;
    TransposerWork transposer;
    TransformScratch transform;
};

Work* lay_out_work(Arena& arena) { return arena.take<Work>(1, kRowAlignment); }

// Moves the overlap on by one block. The latest six finished slots reach the front as the split's
// history, and the freed end must be zero because synthesis adds to it.
void drop_played_slots(BandOverlap& overlap) {
    std::fill(std::shift_left(overlap.begin(), overlap.end(), kSlots), overlap.end(), vmr_complex{});
}

void add_harmonics(State& state, const tav_gmx_pvt_virtual_bass_active& active, const tav_gmx_pvt_cqmf_block& block,
                   Work& work) {
    auto& [band0, band1] = state.overlap;
    // Has to come first, since it appends this block and moves the read index from which frame()
    // starts. In a fresh state, four slots move that index from 262 to 2, so the frames start at
    // samples 2 and 4 and the second ends on 67, the newest.
    TAV_GMX_PVT_virtual_bass_hybrid_syn(&block, &state.signal, state.coefs->pre_phase);
    drop_played_slots(band0);
    drop_played_slots(band1);
    for (uint32_t offset = 0; offset < kSlots; offset += kTransposerHop) {
        TAV_GMX_PVT_virtual_bass_transpose_analysis(state.coefs, state.signal.frame(offset), state.fft_forward_256,
                                                    work.spectrum.data(), &work.transform);
        TAV_GMX_PVT_virtual_bass_transpose(state.coefs, &active, work.spectrum.data(), &work.transposer);
        TAV_GMX_PVT_virtual_bass_transpose_synthesis(state.coefs, work.transposer.harmonics.data(), offset,
                                                     state.fft_inverse_32, &band0, &band1, &work.transform);
    }
    // Waits for the whole loop, because the later slots of the block take parts from both frames.
    TAV_GMX_PVT_virtual_bass_hybrid_ana(&band0, &band1, &state.ring, &work.transform, state.fft_inverse_8,
                                        state.fft_inverse_4, std::min(block.clvec.channels, channel_count(kStereo)),
                                        kSlots, active.mix_low_index, active.mix_high_index);
}

}  // namespace

uint32_t TAV_GMX_PVT_virtual_bass_query_memory() { return bytes_for(lay_out); }

uint32_t TAV_GMX_PVT_virtual_bass_query_scratch() { return bytes_for(lay_out_work); }

State* TAV_GMX_PVT_virtual_bass_init(const tav_gmx_pvt_virtual_bass_coefs* coefs, void* memory) {
    Arena arena(memory);
    const Layout layout = lay_out(arena);
    State& state = *layout.state;
    state.ring = layout.ring;
    state.fft_forward_256 = VMR_r4_cplx_fwd_pair(kSpectrumBins);
    state.fft_inverse_32 = VMR_r4_cplx_inv_pair(kSynthesisBins);
    state.fft_inverse_8 = VMR_r4_cplx_inv_pair(kBand0SubBands);
    state.fft_inverse_4 = VMR_r4_cplx_inv_pair(kBand1SubBands);
    // Kept as a pointer, so the coefficients must outlive the state.
    state.coefs = coefs;
    return &state;
}

void TAV_GMX_PVT_virtual_bass_close(State*) {}

// With 64 bands, 16 slots make 1024 samples.
uint32_t TAV_GMX_PVT_virtual_bass_get_latency(uint32_t bands) { return kVirtualBassDelaySlots * bands; }

void TAV_GMX_PVT_virtual_bass_clear_vb_processing_buf(State* state) {
    state->signal = {};
    state->overlap = {};
}

void TAV_GMX_PVT_virtual_bass_clear_buffer(State* state) {
    TAV_GMX_PVT_virtual_bass_clear_vb_processing_buf(state);
    state->ring.clear();
}

void TAV_GMX_PVT_virtual_bass_clear_delayline_buf(State* state, uint32_t first, uint32_t last) {
    // `last` is inclusive but the ring takes an exclusive end: channels 2 to 3 become 2 and 4.
    state->ring.clear_channels(first, last + 1);
}

void TAV_GMX_PVT_virtual_bass_delayline_buf_attenuate(State* state, uint32_t first, uint32_t end, float gain) {
    state->ring.scale_channels(first, end, gain);
}

void TAV_GMX_PVT_virtual_bass_process(State* state, const tav_gmx_pvt_virtual_bass_active* active,
                                      const tav_gmx_pvt_cqmf_block* block, void* scratch) {
    state->ring.write(block->clvec);
    state->ring.advance();
    if (makes_harmonics(active->mode)) {
        Arena arena(scratch);
        add_harmonics(*state, *active, *block, *lay_out_work(arena));
    }
    // Overwrites the block, so it has to follow add_harmonics, which takes its bass from the
    // undelayed input.
    state->ring.read(block->clvec);
}
