// From excitation to perceived loudness and back, band by band, and from the bands to one wideband loudness.
#pragma once

#include <cstdint>

#include "dynamics/leveller/sone_buffer.h"

extern "C" {

// Added to the excitations, it makes an average programme's spectrum flat.
extern const tav::BandArray TAV_GMX_PVT_A_LDN_PF_AVG_EX_DB;

// Raises each band to its threshold of hearing.
void TAV_GMX_PVT_ldn_set_min_ex_c(uint32_t bands, float* excitation);

// Inaudible up to the threshold of hearing, and constant above 130 dB SPL. Band b is of class min(b, 7).
float TAV_GMX_PVT_ldn_calc_specific_loudness(uint32_t loudness_class, float excitation);
void TAV_GMX_PVT_ldn_specific_loudness_transform(uint32_t bands, const float* excitation, float* specific);

// The inverse; it continues the curves beyond both of their ends.
void TAV_GMX_PVT_ldn_excitation_transform(uint32_t bands, const float* specific, float* excitation);

// The sum over the bands, after holes in the spectrum are filled: a band-limited programme is judged as loud as it
// would be with its full spectrum.
float TAV_GMX_PVT_ldn_wb_loudness_transform(uint32_t bands, const float* excitation, const float* specific);

// Adds in sone.
float TAV_GMX_PVT_ldn_norm_log_sone_add(float a, float b);
}
