// The step between the n-point spectrum of real samples taken in pairs as complex values and their own 2n-point
// spectrum. The real FFT and the DCTs are built on it.
#pragma once

#include "dsp/fft/butterflies.h"

namespace tav::fft {

// In place on elements k and n - k, with the cosine and the sine of pi k / n. A gain of 1/2 keeps the level.
template <Direction D, Complex C, typename Real>
TAV_FFT_INLINE void split_pair(C& low, C& high, Real cosine, Real sine, float gain) {
    const C even = C{low.re + high.re, low.im - high.im} * gain;
    const C odd = C{D == Direction::kForward ? high.re - low.re : low.re - high.re, low.im + high.im} * gain;
    const C turned{odd.im * cosine + odd.re * sine, odd.re * cosine - odd.im * sine};
    const Real plus = even.re + turned.re;
    const Real minus = even.re - turned.re;
    low = {D == Direction::kForward ? plus : minus, even.im + turned.im};
    high = {D == Direction::kForward ? minus : plus, turned.im - even.im};
}

}  // namespace tav::fft
