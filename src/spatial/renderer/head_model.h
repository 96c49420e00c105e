// Turns a position into the filters of the two ears.
//
// A geometric model gives the path to each ear: a straight line to a point beside the head's centre, plus a detour
// around the head. The paths set the interaural delay, which the lagging ear gets as a phase in the low bins, and a
// broadband level difference. The fine shape of each ear's spectrum is a sum of basis spectra, weighted by polynomials
// of the direction. Runs only for objects that have moved.
#pragma once

#include <array>
#include <cstdint>

#include "spatial/renderer/bin_groups.h"
#include "spatial/renderer/position.h"
#include "spatial/renderer/tuning.h"

namespace tav::renderer {

struct InterauralDelay {
    float samples;
    bool left_lags;
};

InterauralDelay interaural_delay(const PcaTuning& pca, const tav_gmx_pvt_corvane_group_coefs& set, Vector3 direction,
                                 Nearness range);

struct BinauralSource {
    Position position;
    float direct_gain;
    float room_gain;
};

using PremixGains = std::array<float, kLines>;

// Writes the two spectra and returns the gains with which the source feeds the room.
PremixGains synthesize(const PcaTuning& pca, const tav_gmx_pvt_corvane_group_coefs& set, const BinauralSource& source,
                       Spectrum& left, Spectrum& right, Spectrum& phase_scratch);

}  // namespace tav::renderer

extern "C" {

// The 36 terms of a unit direction: x to the front, y to the left, z up.
void pca_hrtf_local_xyz_to_pan(float* out, float x, float y, float z);

// The interaural delay in samples, and the pan vectors of the directions in which the ears see the source. Returns 1
// when the left ear lags. A tuning whose delay has neither ear offset nor path leaves the pan vectors alone.
uint32_t pca_hrtf_calc_ec_delays_unit(const corvane_hpvirt_tuning_pca_coef* pca,
                                      const tav_gmx_pvt_corvane_group_coefs* set, float* pan_left, float* pan_right,
                                      float* delay, float front, float left, float up, float distance,
                                      float near_factor);
}
