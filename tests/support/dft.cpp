#include "support/dft.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "support/signals.h"

namespace tav::test {

ComplexSignal complex_noise(size_t length, uint32_t seed) {
    Random random(seed);
    ComplexSignal noise(length);
    for (vmr_complex& x : noise) x = {random.uniform(), random.uniform()};
    return noise;
}

Spectrum widened(std::span<const vmr_complex> values) {
    Spectrum wide;
    for (const vmr_complex x : values) wide.emplace_back(x.re, x.im);
    return wide;
}

Spectrum dft(std::span<const vmr_complex> signal) {
    const size_t n = signal.size();
    Spectrum roots(n);
    for (size_t i = 0; i < n; ++i) roots[i] = std::polar(1.0, -2 * std::numbers::pi * i / n);
    Spectrum bins(n);
    for (size_t k = 0; k < n; ++k) {
        double re = 0;
        double im = 0;
        for (size_t i = 0, root = 0; i < n; ++i, root = root + k < n ? root + k : root + k - n) {
            re += signal[i].re * roots[root].real() - signal[i].im * roots[root].imag();
            im += signal[i].re * roots[root].imag() + signal[i].im * roots[root].real();
        }
        bins[k] = {re, im};
    }
    return bins;
}

Spectrum packed_real_dft(std::span<const float> signal) {
    ComplexSignal as_complex;
    for (const float x : signal) as_complex.push_back({x, 0});
    Spectrum bins = dft(as_complex);
    bins[0].imag(bins[signal.size() / 2].real());
    bins.resize(signal.size() / 2);
    return bins;
}

Deviation deviation(std::span<const vmr_complex> values, const Spectrum& reference, double gain) {
    double error_sum = 0;
    double reference_sum = 0;
    double largest_error = 0;
    double largest_reference = 0;
    for (size_t k = 0; k < reference.size(); ++k) {
        const std::complex<double> expected = gain * reference[k];
        const double error = std::norm(std::complex<double>(values[k].re, values[k].im) - expected);
        error_sum += error;
        reference_sum += std::norm(expected);
        largest_error = std::max(largest_error, error);
        largest_reference = std::max(largest_reference, std::norm(expected));
    }
    // std::max skips a NaN, which the sum keeps.
    if (std::isnan(error_sum)) largest_error = error_sum;
    return {std::sqrt(error_sum / reference_sum), std::sqrt(largest_error / largest_reference)};
}

bool same_bits(std::span<const vmr_complex> a, std::span<const vmr_complex> b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

}  // namespace tav::test
