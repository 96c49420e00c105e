/* A view of audio in the complex filterbank domain: data[channel][slot] is a row of bins. Valid C. */
#pragma once

#include <stdint.h>

#include "dsp/complex.h"

typedef struct clvec_buffer {
    uint32_t channels; /* in use; a stage that changes the layout rewrites it */
    uint32_t slots;
    uint32_t bins;
    vmr_complex* const* const* data;
    uint32_t max_channels;
    uint32_t max_slots;
    uint32_t max_bins; /* room in a row, which loops over groups of four bins may use */
} clvec_buffer;
