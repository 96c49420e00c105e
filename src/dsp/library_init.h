// The initialisation entry of the DSP library, which the core calls once per instance.
#pragma once

#include <cstdint>

// Returns 0. Every table is made at compile time, so there is nothing to prepare and no routine depends on the call.
extern "C" int32_t VMR_dsplib_init();
