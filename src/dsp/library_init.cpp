/*
 * Does no work and keeps no state, so repeated calls change nothing.
 */
#include "dsp/library_init.h"

int32_t VMR_dsplib_init() { return 0; }
