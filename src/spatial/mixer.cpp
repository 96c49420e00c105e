/*
 * Mixes rows by a matrix in place, with work in proportion to the non-zero weights. Building turns
 * each matrix row into a list of inputs and weights; processing walks these lists slot by slot.
 * Since outputs share rows with inputs, those that would overwrite one are first made in scratch
 * and copied back once the slot is complete. The mixer points into the memory it was built in, so
 * that memory must stay in place as long as the mixer is used, while the matrix may go.
 */
#include "spatial/mixer.h"

#include <algorithm>

#include "base/arena.h"
#include "dsp/complex_math.h"
#include "signal/rows.h"

using namespace tav;

namespace {

// The lists have room for a full matrix, since the number of non-zero weights is not known when
// memory is queried.
struct Layout {
    tav_gmx_pvt_mixer* mixer;
    tav_gmx_pvt_mixer_terms* terms;
    uint32_t* inputs;
    float* weights;
};

Layout lay_out(Arena& arena, uint32_t inputs, uint32_t outputs) {
    return {arena.take<tav_gmx_pvt_mixer>(), arena.take<tav_gmx_pvt_mixer_terms>(outputs),
            arena.take<uint32_t>(inputs * outputs), arena.take<float>(inputs * outputs)};
}

// A row for each output that overwrites an input.
vmr_complex* lay_out_scratch(Arena& arena, uint32_t rows, uint32_t bins) {
    return arena.take<vmr_complex>(rows * round_up_to_lanes(bins), kRowAlignment);
}

// A vector holds two complex bins, so an odd count leaves one for the scalar line: 5 bins are two
// vectors and bin 4.
void add_scaled_row(vmr_complex* out, const vmr_complex* in, uint32_t bins, float weight) {
    size_t bin = 0;
#pragma GCC unroll 2
    for (; bin + 2 <= bins; bin += 2) {
        (F4::load(as_floats(out + bin)) + F4::load(as_floats(in + bin)) * weight).store(as_floats(out + bin));
    }
    if (bin < bins) out[bin] += in[bin] * weight;
}

}  // namespace

uint32_t TAV_GMX_PVT_clvec_buffer_mixer_coefs_query_memory(uint32_t inputs, uint32_t outputs) {
    return bytes_for(lay_out, inputs, outputs);
}

uint32_t TAV_GMX_PVT_clvec_buffer_mixer_coefs_query_scratch(uint32_t inputs, uint32_t outputs, uint32_t bins) {
    return bytes_for(lay_out_scratch, std::min(inputs, outputs), bins);
}

tav_gmx_pvt_mixer* TAV_GMX_PVT_clvec_buffer_mixer_coefs_gen_init(uint32_t inputs, uint32_t outputs, const float* matrix,
                                                                 void* memory) {
    Arena arena(memory);
    const Layout layout = lay_out(arena, inputs, outputs);
    for (uint32_t output = 0; output < outputs; ++output) {
        // Each output's list starts where its matrix row does. With 6 inputs, output 1 starts at
        // 6, and a list with fewer terms leaves the rest of its stretch unused.
        const uint32_t row = output * inputs;
        uint32_t count = 0;
        for (uint32_t input = 0; input < inputs; ++input) {
            if (matrix[row + input] == 0.0f) continue;
            layout.inputs[row + count] = input;
            layout.weights[row + count] = matrix[row + input];
            ++count;
        }
        layout.terms[output] = {layout.inputs + row, layout.weights + row, count};
    }
    *layout.mixer = {layout.terms, inputs, outputs};
    return layout.mixer;
}

uint32_t mix_clvecs(vmr_complex* out, vmr_complex* const* const* channels, const tav_gmx_pvt_mixer_terms* terms,
                    uint32_t slot, uint32_t bins) {
    if (terms->count == 0) {
        zero_row(out, bins);
        return 1;
    }
    // The first term overwrites `out`, so the row needs no clearing. For the same reason it must
    // not be the row of a later term, which would be lost before it is read.
    copy_scaled_row(out, channels[terms->inputs[0]][slot], bins, terms->weights[0]);
    for (uint32_t term = 1; term < terms->count; ++term) {
        add_scaled_row(out, channels[terms->inputs[term]][slot], bins, terms->weights[term]);
    }
    return 0;
}

uint32_t TAV_GMX_PVT_clvec_buffer_mixer_process(clvec_buffer* buffer, const tav_gmx_pvt_mixer* mixer, void* scratch) {
    // From 2 inputs to 6 outputs, rows 0 and 1 are held and rows 2 to 5 are written directly, as
    // no input is there. From 6 to 2, both outputs are held. The buffer needs row pointers for the
    // larger of the two counts.
    const uint32_t overwritten = std::min(mixer->inputs, mixer->outputs);
    // Must match the row size in lay_out_scratch: 77 bins take 80.
    const uint32_t stride = round_up_to_lanes(buffer->bins);
    Arena arena(scratch);
    vmr_complex* held = lay_out_scratch(arena, overwritten, buffer->bins);

    uint32_t silent_mask = 0;
    for (uint32_t slot = 0; slot < buffer->slots; ++slot) {
        for (uint32_t output = 0; output < mixer->outputs; ++output) {
            vmr_complex* row = output < overwritten ? held + output * stride : buffer->data[output][slot];
            // Bit n stands for output n, so the 32-bit mask serves up to 32 outputs.
            silent_mask |= mix_clvecs(row, buffer->data, &mixer->terms[output], slot, buffer->bins) << output;
        }
        // This waits for the slot's last output, since until then any output may still read the
        // original rows.
        for (uint32_t output = 0; output < overwritten; ++output) {
            std::copy_n(held + output * stride, buffer->bins, buffer->data[output][slot]);
        }
    }
    buffer->channels = mixer->outputs;
    return silent_mask;
}
