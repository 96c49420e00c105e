/*
 * Turns the output of the polyphase filter into band values and back. The complex path is an FFT,
 * a reordering and, depending on the mode, a turn of each band; its inverse undoes the turn and
 * the order first and transforms last. The real path folds 2 M values into M before a DCT, and its
 * inverse unfolds M DCT values into 2 M.
 */
#include "dsp_aux/qmf/modulation.h"

#include "dsp/filterbank/band_order.h"
#include "dsp_aux/dct.h"
#include "dsp_aux/qmf/qmf_tables.h"

using namespace tav;
using namespace tav::qmf;

namespace {

constexpr BandOrder kBandOrder{kConjugate, kUnchanged};

enum class Direction { kForward, kInverse };

// The inverse uses the forward kernel too, which is why its result has a negated index. When no
// kernel is found, `out` stays as it was.
void transform(vmr_complex* out, vmr_complex* in, uint32_t bands, const vmr_fft_pair* pair) {
    const vmr_fft_kernel fft = forward_kernel(pair, bands, kUnscaledKernel);
    if (fft) fft(out, in);
}

// A null table is an accepted choice in mode 8 alone; modes other than 0 and 8 read the table
// unconditionally.
bool turns_bands(uint32_t mode, const float* table) {
    return mode == kPerBandMode ? table != nullptr : mode != kPlainMode;
}

// `out` may be `in`.
template <Direction D>
void turn_bands(vmr_complex* out, const vmr_complex* in, uint32_t bands, uint32_t mode, const float* table) {
    const auto turn = [&](uint32_t first, Complex4 factors) {
        const Complex4 values = Complex4::load(in + first);
        (D == Direction::kForward ? values * factors : times_conj(values, factors)).store(out + first);
    };
    const bool is_mirrored = is_half_band_mode(mode);
    // With 64 bands in a half-band mode, the block at b = 0 also turns bands 60 to 63, and the
    // loop ends at 32. As M is a multiple of 8, the lower and upper blocks never overlap, which
    // keeps the in-place use correct.
    for (uint32_t b = 0; b < (is_mirrored ? bands / 2 : bands); b += kLanes) {
        const Complex4 w = load_twiddles(table, b);
        turn(b, w);
        // -j conj(w)
        if (is_mirrored) turn(bands - kLanes - b, reverse(Complex4{-w.im, -w.re}));
    }
}

}  // namespace

void vmr_forwardModulationComplex(vmr_complex* in, vmr_complex* out, vmr_complex* work, uint32_t bands, uint32_t mode,
                                  const float* table, const vmr_fft_pair* pair) {
    transform(work, in, bands, pair);
    bands_from_spectrum<kBandOrder>(out, work, bands);
    if (turns_bands(mode, table)) turn_bands<Direction::kForward>(out, out, bands, mode, table);
}

void vmr_inverseModulationComplex(const vmr_complex* in, vmr_complex* out, vmr_complex* work, uint32_t bands,
                                  uint32_t mode, const float* table, const vmr_fft_pair* pair) {
    if (turns_bands(mode, table)) {
        turn_bands<Direction::kInverse>(out, in, bands, mode, table);
        in = out;
    }
    spectrum_from_bands<kBandOrder>(work, in, bands);
    transform(out, work, bands, pair);
}

// The cosines are even about x[3 M / 2] and odd about x[M / 2], which folds the 2 M values into M.
void vmr_forwardModulationReal(const float* x, float* out, uint32_t bands, const vmr_fft_pair* pair, const float* table,
                               float* work) {
    const uint32_t half = bands / 2;
    const uint32_t axis = 3 * half;
    work[0] = 0.5f * x[axis];
    // For M = 8 the axis is 12: work[1] = (x[13] + x[11]) / 2, work[4] = (x[8] - x[0]) / 2 and
    // work[7] = (x[5] - x[3]) / 2. x[4] is left out, because the cosines are zero there.
    for (uint32_t k = 1; k < half; ++k) work[k] = 0.5f * (x[axis + k] + x[axis - k]);
    for (uint32_t k = half; k < bands; ++k) work[k] = 0.5f * (x[axis - k] - x[k - half]);

    if (out == work) {
        _vmr_ldct3_scaled_iplu(pair, table, out, bands);
    } else {
        vmr_dctIII_scaled(pair, table, out, work, bands);
    }
}

// The first half of the result is even about its middle, the second odd.
void vmr_inverseModulationReal(float* a, float* b, uint32_t bands, const vmr_fft_pair* pair, const float* table) {
    vmr_dctII_unscaled(pair, table, b, a, bands);

    const uint32_t half = bands / 2;
    // `a` must be filled before `b` is overwritten. For M = 8 and DCT values d, `a` becomes 2 (d4
    // d3 d2 d1 d0 d1 d2 d3) and `b` then 2 (d4 d5 d6 d7 0 -d7 -d6 -d5).
    for (uint32_t n = 0; n < bands; ++n) a[n] = 2 * b[n <= half ? half - n : n - half];
    for (uint32_t m = 0; m < half; ++m) b[m] = 2 * b[half + m];
    b[half] = 0;
    for (uint32_t m = half + 1; m < bands; ++m) b[m] = -b[bands - m];
}
