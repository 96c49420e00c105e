// The reference that the fast transforms are held to: a DFT by its defining sum, in double precision.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/complex.h"
#include "support/exact.h"

namespace tav::test {

using ComplexSignal = std::vector<vmr_complex>;
using Spectrum = std::vector<Exact>;

// Both parts fill -1..1.
ComplexSignal complex_noise(size_t length, uint32_t seed);

Spectrum widened(std::span<const vmr_complex> values);

// Forward and unscaled. Costs n^2 products.
Spectrum dft(std::span<const vmr_complex> signal);

// Of an even number of real samples, bins 0..n/2 - 1 with the Nyquist bin as the imaginary part of bin 0.
Spectrum packed_real_dft(std::span<const float> signal);

struct Deviation {
    double rms;      // relative to the reference's rms
    double largest;  // relative to the reference's largest magnitude
};

// Of `values` from `gain` times `reference`.
Deviation deviation(std::span<const vmr_complex> values, const Spectrum& reference, double gain = 1);

bool same_bits(std::span<const vmr_complex> a, std::span<const vmr_complex> b);

}  // namespace tav::test
