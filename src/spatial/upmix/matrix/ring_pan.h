// Pans a direction onto three rings of virtual loudspeakers, at ear level and 45 degrees above and below it, with
// circular harmonics up to the fourth order on the middle ring and the second on the other two.
#pragma once

#include <array>

#include "spatial/upmix/matrix/coefficients.h"

extern "C" {

// [loudspeaker][harmonic], the harmonics being 1, cos a, sin a, cos 2a, sin 2a and so on.
extern const std::array<float, tav::kMiddleRingSpeakers * tav::kMiddleRingSpeakers> TAV_GMX_PVT_A_LTRT3D_RING_PAN_COEFS;

// `direction` is a unit vector: front, left, up.
void TAV_GMX_PVT_ltrt3d_calc_ring_pan(const float* direction, float* middle, float* upper, float* lower);
}
