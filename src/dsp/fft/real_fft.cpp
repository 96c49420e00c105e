/*
 * Runs a real transform of 2n samples through complex kernels of n points. Forward, the samples
 * are read in pairs as complex values and transformed into `out`, where split_pass then works in
 * place to make the spectrum of the real signal. Inverse, the same pass runs first, on the
 * caller's spectrum, and the complex kernel comes last. Both directions share sine tables made at
 * compile time and found by log2 n. A length that is_supported refuses makes the entry points
 * return without writing anything.
 */
#include "dsp/fft/real_fft.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

#include "base/arena.h"
#include "base/const_math.h"
#include "dsp/fft/fft.h"
#include "dsp/fft/split_pair.h"

namespace tav::fft {
namespace {

// sin(2 pi k / Length) for 0 < k < Length / 4. Read backwards, they are the cosines.
template <size_t Length>
constexpr auto make_quarter_sine() {
    // The zero at k = 0 is left out, so slot i holds the sine for k = i + 1. Length 8 gets one
    // entry, sin(pi / 4).
    return const_math::tabulate<float, Length / 4 - 1>(
        [](size_t i) { return const_math::sin_turns(static_cast<double>(i + 1) / Length); });
}

}  // namespace

// These are the real lengths 2n, for n from 4 to 4096. They must stay in rising order, because
// kQuarterSines takes its places from this list.
#define TAV_REAL_LENGTHS(X) X(8) X(16) X(32) X(64) X(128) X(256) X(512) X(1024) X(2048) X(4096) X(8192)
#define TAV_DEFINE_SINES(length)                                                                           \
    extern "C" {                                                                                           \
    alignas(kRowAlignment) extern constexpr auto vmr_rfft_twiddles_##length = make_quarter_sine<length>(); \
    }
TAV_REAL_LENGTHS(TAV_DEFINE_SINES)

namespace {

// Indexed by log2 n. Two points have no pair of bins to split.
#define TAV_SINES_OF(length) vmr_rfft_twiddles_##length.data(),
// n = 16 finds entry 4, the table of length 32 with its 7 sines. The nulls stand for n = 1, which
// is_supported refuses, and n = 2, for which both loops of split_pass are empty.
constexpr const float* kQuarterSines[] = {nullptr, nullptr, TAV_REAL_LENGTHS(TAV_SINES_OF)};

constexpr bool is_supported(int32_t n) {
    return n >= 2 && static_cast<uint32_t>(n) <= kMaxFftLength && std::has_single_bit(static_cast<uint32_t>(n));
}

template <Direction D>
void split_pass(vmr_complex* data, int32_t n, bool is_scaled) {
    if (!is_supported(n)) return;
    const float gain = is_scaled ? 0.5f : 1.0f;
    // split_pair adds two bins without halving them, so the forward gain carries that half. The
    // inverse omits it, hence an unscaled round trip returns 2n times the samples.
    const float pair_gain = D == Direction::kForward ? gain / 2 : gain;
    const size_t length = n;
    const size_t middle = length / 2;
    data[0] = vmr_complex{data[0].re + data[0].im, data[0].re - data[0].im} * gain;
    // Here k equals n - k, the cosine is 0 and the sine 1, and the split shrinks to a conjugate.
    data[middle] = conj(data[middle]) * (2 * pair_gain);

    const float* const sines = kQuarterSines[std::countr_zero(length)];
    for (size_t k = 1; k < std::min<size_t>(middle, kLanes); ++k) {
        split_pair<D>(data[k], data[length - k], sines[middle - k - 1], sines[k - 1], pair_gain);
    }
    // For n = 16 the one round has k = 4: elements 4 to 7 meet 12 down to 9, with sines[3..0] as
    // cosines and sines[3..6] as sines.
    for (size_t k = kLanes; k < middle; k += kLanes) {
        vmr_complex* const mirrored = data + length - k - (kLanes - 1);
        Complex4 low = Complex4::load(data + k);
        Complex4 high = reverse(Complex4::load(mirrored));
        split_pair<D>(low, high, reverse(F4::load(sines + middle - k - kLanes)), F4::load(sines + k - 1), pair_gain);
        low.store(data + k);
        reverse(high).store(mirrored);
    }
}

void forward(float* in, vmr_complex* out, int32_t n, bool is_scaled) {
    if (!is_supported(n)) return;
    (is_scaled ? VMR_r4_cplx_fwd_scaled(n) : VMR_r4_cplx_fwd_unscaled(n))(out, as_complex(in));
    rfft_last_pass(out, n, is_scaled);
}

void forward_from_halves(const float* second_half, const float* first_half, vmr_complex* out, int32_t n,
                         bool is_scaled) {
    // n must be checked before the copies, since it is their length and `joined` holds 2 *
    // kMaxFftLength samples at most.
    if (!is_supported(n)) return;
    alignas(kRowAlignment) float joined[2 * kMaxFftLength];
    std::copy_n(first_half, n, joined);
    std::copy_n(second_half, n, joined + n);
    forward(joined, out, n, is_scaled);
}

void inverse(vmr_complex* spectrum, float* out, int32_t n, bool is_scaled) {
    if (!is_supported(n)) return;
    rfft_inv_last_pass(spectrum, n, is_scaled);
    (is_scaled ? VMR_r4_cplx_inv_scaled(n) : VMR_r4_cplx_inv_unscaled(n))(as_complex(out), spectrum);
}

}  // namespace
}  // namespace tav::fft

using namespace tav::fft;

void rfft_last_pass(vmr_complex* data, int32_t n, int32_t is_scaled) {
    split_pass<Direction::kForward>(data, n, is_scaled != 0);
}

void rfft_inv_last_pass(vmr_complex* data, int32_t n, int32_t is_scaled) {
    split_pass<Direction::kInverse>(data, n, is_scaled != 0);
}

void VMR_r4_rfft_nn(float* in, vmr_complex* out, int32_t n) { forward(in, out, n, false); }
void VMR_r4_rfft_nn_s(float* in, vmr_complex* out, int32_t n) { forward(in, out, n, true); }

void VMR_r4_rsplit_fft_nn(const float* second_half, const float* first_half, vmr_complex* out, int32_t n) {
    forward_from_halves(second_half, first_half, out, n, false);
}

void VMR_r4_rsplit_fft_nn_s(const float* second_half, const float* first_half, vmr_complex* out, int32_t n) {
    forward_from_halves(second_half, first_half, out, n, true);
}

void VMR_r4_inv_rfft_nn(vmr_complex* spectrum, float* out, int32_t n) { inverse(spectrum, out, n, false); }
void VMR_r4_inv_rfft_half_n(vmr_complex* spectrum, float* out, int32_t n) { inverse(spectrum, out, n, false); }
void VMR_r4_inv_rfft_nn_s(vmr_complex* spectrum, float* out, int32_t n) { inverse(spectrum, out, n, true); }
