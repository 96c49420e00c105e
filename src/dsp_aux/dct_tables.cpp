/*
 * Builds the twiddle tables at compile time, one array for each entry of the header's list.
 */
#include "dsp_aux/dct_tables.h"

#include <cstddef>

#include "base/const_math.h"
#include "base/simd.h"

namespace {

template <size_t N>
constexpr std::array<float, N> quarter_wave(double (*wave)(double), double phase_steps, double amplitude) {
    // The phase is in turns: for N = 4, i = 2 and no offset it is 2 / 16, or 45 degrees.
    return tav::const_math::tabulate<float, N>(
        [=](size_t i) { return amplitude * wave((static_cast<double>(i) + phase_steps) / (4 * N)); });
}

}  // namespace

#define TAV_DEFINE_TABLE(name, n, wave, phase_steps, amplitude)    \
    alignas(sizeof(tav::F4)) constexpr std::array<float, n> name = \
        quarter_wave<n>(tav::const_math::wave, phase_steps, amplitude);
TAV_DCT_TABLES(TAV_DEFINE_TABLE)
