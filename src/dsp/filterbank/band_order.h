// The step between an M-point FFT and the M bands of a complex modulated filterbank.
//
// The even bands are the lower half of the spectrum, in rising order, and the odd bands its upper half, falling. Each
// bank conjugates them or turns them by a quarter in its own way, which costs only a swap of parts and two signs.
#pragma once

#include <cstdint>

#include "dsp/complex_math.h"

namespace tav {

struct PartShuffle {
    bool swaps_parts;
    float re_sign;
    float im_sign;
};

inline constexpr PartShuffle kUnchanged{false, 1, 1};
inline constexpr PartShuffle kConjugate{false, 1, -1};
inline constexpr PartShuffle kTimesJ{true, -1, 1};
inline constexpr PartShuffle kConjugateTimesJ{true, 1, 1};
inline constexpr PartShuffle kConjugateTimesMinusJ{true, -1, -1};

struct BandOrder {
    PartShuffle even;
    PartShuffle odd;
};

// On two interleaved complex values.
template <PartShuffle Shuffle>
F4 shuffle_parts(F4 values) {
    if constexpr (Shuffle.swaps_parts) values = swap_pairs(values);
    if constexpr (Shuffle.re_sign < 0 || Shuffle.im_sign < 0) {
        values *= F4(Shuffle.re_sign, Shuffle.im_sign, Shuffle.re_sign, Shuffle.im_sign);
    }
    return values;
}

// `count` is a multiple of 4, and the two arrays are distinct.
template <BandOrder Order>
void bands_from_spectrum(vmr_complex* bands, const vmr_complex* spectrum, uint32_t count) {
    const vmr_complex* falling = spectrum + count;
    const vmr_complex* const middle = spectrum + count / 2;
#pragma GCC unroll 4
    for (const vmr_complex* rising = spectrum; rising < middle; rising += 2, bands += 4) {
        falling -= 2;
        const F4 even = shuffle_parts<Order.even>(F4::load(as_floats(rising)));
        const F4 odd = shuffle_parts<Order.odd>(swap_halves(F4::load(as_floats(falling))));
        low_halves(even, odd).store(as_floats(bands));
        high_halves(even, odd).store(as_floats(bands + 2));
    }
}

template <BandOrder Order>
void spectrum_from_bands(vmr_complex* spectrum, const vmr_complex* bands, uint32_t count) {
    vmr_complex* falling = spectrum + count;
    for (vmr_complex* rising = spectrum; rising < falling; rising += 2, bands += 4) {
        falling -= 2;
        const F4 first = F4::load(as_floats(bands));
        const F4 second = F4::load(as_floats(bands + 2));
        shuffle_parts<Order.even>(low_halves(first, second)).store(as_floats(rising));
        shuffle_parts<Order.odd>(high_halves(second, first)).store(as_floats(falling));
    }
}

}  // namespace tav
