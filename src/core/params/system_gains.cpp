// The setters of the volume and of the gains around it.
#include "core/params/request.h"

using namespace tav;

namespace {

// Both ends are inclusive and already in the unit of the setters' arguments, so clamping needs no
// conversion.
struct Range {
    tav_gmx_db16 low;
    tav_gmx_db16 high;
};

// The lower end is the silence value rather than a number of decibels, so these gains can be
// turned down completely.
constexpr Range kGain = {kDb16Silence, db16_from_db(30)};
// A boost never attenuates: a negative request becomes 0, and one for 15 dB becomes 12 dB.
constexpr Range kBoost = {0, db16_from_db(12)};
constexpr Range kCalibration = {db16_from_db(-20), db16_from_db(20)};
constexpr Range kTarget = {db16_from_db(-40), 0};

// Clamps in the caller's unit first and converts afterwards, so the setting holds a log gain and
// not the number passed in. All eight setters hand `request` the same `changed` member, which
// therefore does not tell which gain moved.
int32_t request_gain(tav_gmx_instance& core, tav_gmx_pvt_sysgains::Gain& gain, tav_gmx_db16 value, Range range) {
    return request(core, gain, log_gain_from_db16(std::clamp(value, range.low, range.high)), core.gains.changed);
}

}  // namespace

int32_t tav_gmx_system_gain_set(tav_gmx_instance* core, tav_gmx_db16 gain) {
    return request_gain(*core, core->gains.system_gain, gain, kGain);
}

int32_t tav_gmx_calibration_boost_set(tav_gmx_instance* core, tav_gmx_db16 boost) {
    return request_gain(*core, core->gains.calibration_boost, boost, kBoost);
}

int32_t tav_gmx_volmax_boost_set(tav_gmx_instance* core, tav_gmx_db16 boost) {
    return request_gain(*core, core->gains.volmax_boost, boost, kBoost);
}

int32_t tav_gmx_pregain_set(tav_gmx_instance* core, tav_gmx_db16 gain) {
    return request_gain(*core, core->gains.pregain, gain, kGain);
}

int32_t tav_gmx_postgain_set(tav_gmx_instance* core, tav_gmx_db16 gain) {
    return request_gain(*core, core->gains.postgain, gain, kGain);
}

int32_t tav_gmx_volume_modeler_calibration_set(tav_gmx_instance* core, tav_gmx_db16 calibration) {
    return request_gain(*core, core->gains.modeler_calibration, calibration, kCalibration);
}

int32_t tav_gmx_volume_leveler_out_target_set(tav_gmx_instance* core, tav_gmx_db16 target) {
    return request_gain(*core, core->gains.leveler_out_target, target, kTarget);
}

int32_t tav_gmx_volume_leveler_in_target_set(tav_gmx_instance* core, tav_gmx_db16 target) {
    return request_gain(*core, core->gains.leveler_in_target, target, kTarget);
}
