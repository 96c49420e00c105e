// Most primitives exist twice. vmr_NAME_flex takes any length and alignment; VMR_NAME_strict may rely on lengths
// that are multiples of four and on 8-byte alignment. Unaligned access costs nothing on our targets, so the strict
// name is the same code, except where it sums in another order.
//
// A name is the result, the operation and the operands, in these letters: L sample, S coefficient, N double,
// I signed, U unsigned, BL block, CL complex vector, CS complex coefficients, VS real coefficients, VL real result.
// The destination comes first and may be one of the sources, but may not overlap one in part. Nothing is checked,
// and exponents of two must keep their factor a normal float unless a function says that it clamps them.
#pragma once

#include "base/alias.h"

// Declares both twins.
#define VMR_TWINS(result, name, ...)       \
    result vmr_##name##_flex(__VA_ARGS__); \
    result VMR_##name##_strict(__VA_ARGS__)

// Makes the strict twin a second name of the flex one.
#define VMR_STRICT_IS_FLEX(name) TAV_ALIAS(VMR_##name##_strict, vmr_##name##_flex)
