// Memory layouts that the filterbanks have in common.
#pragma once

#include <cstdint>

#include "base/arena.h"
#include "dsp/complex.h"

namespace tav {

// A zeroed history of `length` values for each channel.
template <typename T>
T** make_histories(Arena& arena, uint32_t channels, uint32_t length) {
    T** histories = arena.take<T*>(channels);
    for (uint32_t channel = 0; channel < channels; ++channel) {
        T* history = arena.make<T>(length, kRowAlignment);
        if (!arena.is_counting()) histories[channel] = history;
    }
    return histories;
}

// The scratch of a modulated bank: the two sides of its FFT.
struct FftBuffers {
    vmr_complex* in;
    vmr_complex* out;
};

inline FftBuffers lay_out_fft_buffers(Arena& arena, uint32_t bands) {
    return {arena.take<vmr_complex>(bands, kRowAlignment), arena.take<vmr_complex>(bands)};
}

}  // namespace tav
