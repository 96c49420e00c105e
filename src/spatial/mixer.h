// Applies a real matrix to a view of bins, in place. A matrix is first built into a list of its non-zero weights for
// each output, so the sparse matrices of layouts cost little. The chain uses it for the custom output matrix and to
// take the high band along an upmix.
#pragma once

#include <cstdint>

#include "signal/clvec_buffer.h"

// In rising order of the inputs.
struct tav_gmx_pvt_mixer_terms {
    const uint32_t* inputs;
    const float* weights;
    uint32_t count;
};

struct tav_gmx_pvt_mixer {
    const tav_gmx_pvt_mixer_terms* terms;  // per output
    uint32_t inputs;
    uint32_t outputs;
};

extern "C" {

uint32_t TAV_GMX_PVT_clvec_buffer_mixer_coefs_query_memory(uint32_t inputs, uint32_t outputs);
uint32_t TAV_GMX_PVT_clvec_buffer_mixer_coefs_query_scratch(uint32_t inputs, uint32_t outputs, uint32_t bins);

// matrix[output * inputs + input]
tav_gmx_pvt_mixer* TAV_GMX_PVT_clvec_buffer_mixer_coefs_gen_init(uint32_t inputs, uint32_t outputs, const float* matrix,
                                                                 void* memory);

// Leaves the buffer with the mixer's output count. Returns the mask of the outputs without terms, which hold zeros.
uint32_t TAV_GMX_PVT_clvec_buffer_mixer_process(clvec_buffer* buffer, const tav_gmx_pvt_mixer* mixer, void* scratch);

// One slot of one output, into a row that is none of its inputs. Returns 1 when there are no terms.
uint32_t mix_clvecs(vmr_complex* out, vmr_complex* const* const* channels, const tav_gmx_pvt_mixer_terms* terms,
                    uint32_t slot, uint32_t bins);
}
