// One half raised to a Q15 fraction, by four table reads and three products. The bass compressor turns its time
// constants into smoothing coefficients with it.
#pragma once

#include <array>
#include <cstdint>

extern "C" {

// 0.5^(x / 32768) of the low 15 bits of x, so the result lies in (0.5, 1].
float VMR_Lpow05I16(int32_t x);

// The factor that each value of a bit field of x contributes, named after the field's lowest bit.
extern const std::array<float, 8> vmr_pow05_bits0;
extern const std::array<float, 16> vmr_pow05_bits3;
extern const std::array<float, 16> vmr_pow05_bits7;
extern const std::array<float, 16> vmr_pow05_bits11;
}
