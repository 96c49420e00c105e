// Arithmetic on 64-bit time stamps, modulo 2^64. The caller reads the clock; nothing in the chain uses these.
#pragma once

#include <cstdint>

using vmr_time = uint64_t;

extern "C" {

// There is nothing to set up or release.
void VMR_time_init();
void VMR_time_end();

void VMR_time_reset(vmr_time* time);
void VMR_time_add(vmr_time* sum, vmr_time a, vmr_time b);
void VMR_time_sub(vmr_time* difference, vmr_time a, vmr_time b);
// A floating-point division: a count of 0 gives infinity or NaN.
double VMR_time_div(vmr_time time, uint32_t count);
int32_t VMR_time_lt(vmr_time a, vmr_time b);
}
