/*
 * Keeps two copies of the regulator's settings: the requested one in the caller's units and the
 * active one in the log unit. Configuring interpolates a caller's curve into the requested band
 * values and marks a change, and update_control later converts everything at once if the mark is
 * set. Init has to come first, as configuring needs the band centres that it stores.
 */
#include "dynamics/regulator/regulator_params.h"

#include <algorithm>
#include <utility>

using namespace tav;

namespace {

constexpr int32_t kDefaultDistortionSlope = 8;

// Converts whole arrays, so entries beyond stress_count or sibilance_count are converted too; the
// counts are copied separately.
template <size_t Count>
std::array<tav_gmx_pvt_log_gain, Count> to_log_gains(const std::array<tav_gmx_db16, Count>& gains) {
    std::array<tav_gmx_pvt_log_gain, Count> converted;
    std::ranges::transform(gains, converted.begin(), log_gain_from_db16);
    return converted;
}

RegulatorThresholds<tav_gmx_pvt_log_gain> to_active(const RegulatorThresholds<tav_gmx_db16>& thresholds) {
    return {to_log_gains(thresholds.low), to_log_gains(thresholds.high), thresholds.isolated};
}

RegulatorSettings<tav_gmx_pvt_log_gain> to_active(const RegulatorSettings<tav_gmx_db16>& requested) {
    RegulatorSettings<tav_gmx_pvt_log_gain> active = {
        .enable = requested.enable,
        .speaker_distortion_enable = requested.speaker_distortion_enable,
        .sibilance_enable = requested.sibilance_enable,
        .timbre_preservation = share_from_amount(requested.timbre_preservation),
        .overdrive = log_gain_from_db16(requested.overdrive),
        .distortion_slope = log_gain_from_db16(requested.distortion_slope),
        .stress_count = requested.stress_count,
        .stress_amounts = to_log_gains(requested.stress_amounts),
        .sibilance_count = requested.sibilance_count,
        .main = to_active(requested.main),
        .woofer = to_active(requested.woofer)};
    // Each element is itself an array, and transform needs a function rather than a template,
    // hence the explicit size.
    std::ranges::transform(requested.sibilance_amounts, active.sibilance_amounts.begin(),
                           to_log_gains<kSibilanceAmounts>);
    return active;
}

void clear(MeterRow& row) {
    for (Meter& meter : row) meter.write(0);
}

}  // namespace

void TAV_GMX_PVT_tav_pvt_regulator_params_init(tav_gmx_pvt_regulator_params* params, const uint32_t* band_centres,
                                               uint32_t band_count) {
    *params = {};
    // Only the pointer is kept, so the centres must outlive `params`. Both fields have to be set
    // before the configure calls below, which read them.
    params->band_centres = band_centres;
    params->band_count = band_count;
    params->requested.timbre_preservation = kFullAmount;
    params->requested.distortion_slope = kDefaultDistortionSlope;

    // Two points with equal values make a flat curve: a low threshold of -12 dB and a high one of
    // 0 in every band, with none isolated.
    constexpr std::array<int32_t, 2> kWholeRangeHz = {kLowestAudibleHz, kHighestAudibleHz};
    constexpr std::array<tav_gmx_db16, 2> kLow = {db16_from_db(-12), db16_from_db(-12)};
    constexpr std::array<int32_t, 2> kZeros{};
    for (const RegulatorSet set : {RegulatorSet::kMain, RegulatorSet::kWoofer}) {
        TAV_GMX_PVT_regulator_configure(params, kWholeRangeHz.size(), kWholeRangeHz.data(), kLow.data(), kZeros.data(),
                                        kZeros.data(), set);
    }

    // Only a commit switches the regulator on, and the variants without a device chain never make one.
    params->active = to_active(params->requested);
    // This comes after the copy, or the active settings would start switched on as well.
    params->requested.enable = true;
}

MeterRow* TAV_GMX_PVT_tav_pvt_regulator_tuning_info_init(tav_gmx_pvt_regulator_tuning_info* info, RegulatorSet set) {
    const bool is_woofer = set == RegulatorSet::kWoofer;
    RegulatorMeters& meters = is_woofer ? info->woofer : info->main;
    meters.channels.write(1);
    std::ranges::for_each(meters.rows, clear);
    clear(meters.band_values);
    return is_woofer ? &meters.rows.front() : &meters.rows.back();
}

void TAV_GMX_PVT_regulator_configure(tav_gmx_pvt_regulator_params* params, uint32_t count, const int32_t* frequencies,
                                     const tav_gmx_db16* low_thresholds, const tav_gmx_db16* high_thresholds,
                                     const int32_t* isolated, RegulatorSet set) {
    tav_gmx_pvt_interp& interp = params->interp;
    // Refused frequencies leave the old tuning and the change mark untouched. Accepted ones set up
    // `interp` for the three calls below.
    if (!accept_band_set(interp, params->band_centres, params->band_count, frequencies, count)) return;
    auto& tuning = set == RegulatorSet::kWoofer ? params->requested.woofer : params->requested.main;
    // The |= makes the call even when a change is already marked; a short-circuiting || would skip
    // it and leave the old values in place.
    params->changed |= TAV_GMX_PVT_tav_interp_int_test(&interp, tuning.low.data(), low_thresholds, kDb16Silence, 0);
    params->changed |= TAV_GMX_PVT_tav_interp_int_test(&interp, tuning.high.data(), high_thresholds, kDb16Silence, 0);
    params->changed |= TAV_GMX_PVT_tav_interp_boolean_test(&interp, tuning.isolated.data(), isolated);
}

void TAV_GMX_PVT_tav_pvt_regulator_params_update_control(tav_gmx_pvt_regulator_params* params,
                                                         tav_gmx_pvt_regulator_tuning_info* info) {
    // Taking the mark down here folds several configure calls into one conversion.
    if (!std::exchange(params->changed, false)) return;
    // The old switch has to be compared before the copy below overwrites it. The meters are zeroed
    // only on the step from on to off, and `info` is not touched otherwise.
    if (params->active.enable && !params->requested.enable) {
        TAV_GMX_PVT_tav_pvt_regulator_tuning_info_init(info, RegulatorSet::kMain);
        TAV_GMX_PVT_tav_pvt_regulator_tuning_info_init(info, RegulatorSet::kWoofer);
    }
    params->active = to_active(params->requested);
}
