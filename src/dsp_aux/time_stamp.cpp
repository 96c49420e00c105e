/*
 * Does unsigned arithmetic on stamps, so a difference across a wrap still holds: 2 minus (2^64 -
 * 3) gives 5.
 */
#include "dsp_aux/time_stamp.h"

void VMR_time_init() {}
void VMR_time_end() {}

void VMR_time_reset(vmr_time* time) { *time = 0; }
void VMR_time_add(vmr_time* sum, vmr_time a, vmr_time b) { *sum = a + b; }
void VMR_time_sub(vmr_time* difference, vmr_time a, vmr_time b) { *difference = a - b; }
double VMR_time_div(vmr_time time, uint32_t count) { return static_cast<double>(time) / count; }
int32_t VMR_time_lt(vmr_time a, vmr_time b) { return a < b ? 1 : 0; }
