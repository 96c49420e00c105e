/*
 * Takes in the settings in two stages: a request maps the equalizer points onto the bands and
 * raises a flag, and the commit makes pending settings active and derives the cut floor and the
 * equalizer preset. The flag spares a commit without new bands the work of generating the preset
 * again.
 */
#include "dynamics/leveller/params.h"

#include "dynamics/leveller/sone_buffer.h"

namespace tav {
namespace {

constexpr tav_gmx_db16 kMaxBandGain = db16_from_db(30);

// Without its compressor the leveller only takes back the rise from the input to the output target, and 0.75 dB more.
float cut_floor(bool compressor_enable, const tav_gmx_pvt_sysgains& gains) {
    constexpr tav_gmx_pvt_log_gain kMargin = log_gain_from_db(0.75);
    const float in = gains.leveler_in_target.active;
    const float out = gains.leveler_out_target.active;
    // Equal targets leave only the margin: 0.75 dB is 0.00577 in log gain, which makes a floor of
    // about -0.0026. An output target 10 dB above the input target gives about -0.037.
    return compressor_enable || in > out ? -1.0f : ((out - in) + kMargin) * -kLoudnessPerLogGain;
}

}  // namespace

void request_ieq_bands(tav_gmx_pvt_zv_params& params, const uint32_t* band_centres, uint32_t band_count, uint32_t count,
                       const int32_t* frequencies, const tav_gmx_db16* gains) {
    if (!accept_band_set(params.ieq_interp, band_centres, band_count, frequencies, count)) return;
    if (TAV_GMX_PVT_tav_interp_int_test(&params.ieq_interp, params.ieq_band_gains.data(), gains, -kMaxBandGain,
                                        kMaxBandGain)) {
        params.ieq_bands_changed = true;
    }
}

void commit_leveler_params(tav_gmx_pvt_zv_params& params, const tav_gmx_pvt_sysgains& gains, uint32_t band_count,
                           tav_gmx_pvt_ieq_preset& preset) {
    commit(params.compressor_enable, params.modeler_enable, params.leveler_amount, params.leveler_enable,
           params.ieq_enable, params.ieq_amount);
    // Reads the compressor switch that the commit above has just made active, so it has to come
    // after it.
    params.leveler_cut_floor = cut_floor(params.compressor_enable.active, gains);
    if (!params.ieq_bands_changed) return;

    BandArray band_gains{};
    for (uint32_t b = 0; b < band_count; ++b) band_gains[b] = log_gain_from_db16(params.ieq_band_gains[b]);
    TAV_GMX_PVT_volume_and_ieq_preset_init_generate(band_gains.data(), band_count, &preset);
    params.ieq_preset_changed = true;
    params.ieq_bands_changed = false;
}

}  // namespace tav

void tav_gmx_pvt_zv_params_init(tav_gmx_pvt_zv_params* params, const uint32_t* band_centres, uint32_t band_count) {
    *params = {};
    // Has to follow the reset, which would wipe the mapping. The reset also leaves
    // ieq_bands_changed true, so the first commit generates a preset from zero gains even when no
    // bands were requested.
    tav::accept_band_set(params->ieq_interp, band_centres, band_count, tav::kOctaveBandsHz.data(),
                         tav::kOctaveBandsHz.size());
}
