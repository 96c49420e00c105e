/*
 * Turns gains given at arbitrary frequencies into one gain per band, in two stages: configuring
 * stores the requested curve and marks it, and the control update converts it to the log unit and
 * makes it active.
 */
#include "dynamics/graphic_equalizer.h"

#include <algorithm>
#include <utility>

using namespace tav;

namespace {

constexpr tav_gmx_db16 kMaxGain = db16_from_db(36);

}  // namespace

void TAV_GMX_PVT_tav_pvt_graphic_equalizer_param_init(TAV_GMX_PVT_tav_pvt_graphic_equalizer* equalizer,
                                                      const uint32_t* band_centres, uint32_t band_count) {
    *equalizer = {};
    equalizer->band_centres = band_centres;
    equalizer->band_count = band_count;
    accept_band_set(equalizer->interp, band_centres, band_count, kOctaveBandsHz.data(), kOctaveBandsHz.size());
}

void TAV_GMX_PVT_tav_pvt_graphic_equalizer_configure(TAV_GMX_PVT_tav_pvt_graphic_equalizer* equalizer, uint32_t count,
                                                     const int32_t* frequencies, const tav_gmx_db16* gains) {
    // A false result ends the call with the requested gains and the flag untouched.
    if (!accept_band_set(equalizer->interp, equalizer->band_centres, equalizer->band_count, frequencies, count)) return;
    // Accumulates, so a repeated identical curve does not cancel a change still waiting.
    equalizer->changed |=
        TAV_GMX_PVT_tav_interp_int_test(&equalizer->interp, equalizer->gains_req.data(), gains, -kMaxGain, kMaxGain);
}

void TAV_GMX_PVT_tav_pvt_graphic_equalizer_update_control(TAV_GMX_PVT_tav_pvt_graphic_equalizer* equalizer) {
    // The enable switch is committed behind this flag too, so a new value waits until `changed` is
    // set.
    if (!std::exchange(equalizer->changed, false)) return;
    std::ranges::transform(equalizer->gains_req, equalizer->gains.begin(), log_gain_from_db16);
    equalizer->enable.commit();
}
