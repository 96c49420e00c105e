// Takes a block of input to the hybrid domain: the modulated filterbank, then a finer split of its three lowest bands.
// The other bands wait in a ring for as long as that split takes. The result is 6 dB down; the limiter makes up for it.
#pragma once

#include <array>
#include <cstdint>

#include "base/arena.h"
#include "core/coefs.h"
#include "core/tav_gmx.h"
#include "dsp/filterbank/hybrid.h"
#include "dsp/filterbank/modulated.h"
#include "dsp/filterbank/nyquist_filters.h"
#include "signal/block.h"

namespace tav {

struct InputAnalysis {
    void* memory = nullptr;
    tav_gmx_pvt_mfb_analysis* mfb_analysis = nullptr;
    std::array<vmr_hybrid_analysis*, kMaxChannels> hybrid_analysis{};  // with the legacy filterbank
    tav_gmx_pvt_nyquist_filters_844* nyquist_split = nullptr;          // with the others
    clvec_buffer slot_ring{};
    uint32_t slot_ring_pos = 0;
};

void open_input_analysis(tav_gmx_instance& core, Arena& arena);
void restart_input_analysis(tav_gmx_instance& core);
// For a channel that joins the input, whose history is stale.
void reset_input_channel(tav_gmx_instance& core, uint32_t channel);

uint32_t input_analysis_scratch(const tav_gmx_pvt_coefs& coefs);

// Fills the channels in use of `low` and, above 48 kHz, of `high`.
void analyse_samples(tav_gmx_instance& core, const tav_gmx_pvt_sample_block& samples, const clvec_buffer& low,
                     const clvec_buffer* high, void* scratch);
// The same from block `block` of an input that is split into filterbank bands already.
void analyse_bands(tav_gmx_instance& core, const clvec_buffer& bands, uint32_t block, const clvec_buffer& low);

}  // namespace tav

extern "C" {
void analysis_filterbank_open(tav_gmx_instance* core);
void analysis_filterbank_close(tav_gmx_instance* core);
}
