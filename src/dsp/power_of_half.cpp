/*
 * Cuts the low 15 bits of the argument into fields of 3, 4, 4 and 4 bits and multiplies one
 * tabulated power per field, which works because exponents add.
 */
#include "dsp/power_of_half.h"

#include <cstddef>

#include "base/const_math.h"
#include "base/numbers.h"

namespace {

template <size_t Count>
constexpr std::array<float, Count> field_factors(int lowest_bit) {
    return tav::const_math::tabulate<float, Count>(
        [=](size_t field) { return tav::const_math::exp2(-static_cast<double>(field << lowest_bit) / tav::kQ15One); });
}

template <size_t Count>
float factor(const std::array<float, Count>& table, int32_t x, int lowest_bit) {
    // The remainder masks the field, as Count is a power of two. For 16384 the field at bit 11 is
    // 8, giving 2^-0.5, and the others are 0, giving 1.
    return table[(static_cast<uint32_t>(x) >> lowest_bit) % Count];
}

}  // namespace

constexpr std::array<float, 8> vmr_pow05_bits0 = field_factors<8>(0);
constexpr std::array<float, 16> vmr_pow05_bits3 = field_factors<16>(3);
constexpr std::array<float, 16> vmr_pow05_bits7 = field_factors<16>(7);
constexpr std::array<float, 16> vmr_pow05_bits11 = field_factors<16>(11);

float VMR_Lpow05I16(int32_t x) {
    return factor(vmr_pow05_bits3, x, 3) * factor(vmr_pow05_bits0, x, 0) * factor(vmr_pow05_bits7, x, 7) *
           factor(vmr_pow05_bits11, x, 11);
}
