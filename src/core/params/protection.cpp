/*
 * Clamps what the caller asks of the peak limiter and of hearing protection, converts it to the
 * units of the settings, and stores it as a request. The hearing setters also raise one flag for
 * their whole record, which the commit hands over in one call, while the limiter's peak is
 * committed by itself.
 */
#include "core/params/protection.h"

#include "core/params/request.h"

using namespace tav;

namespace {

using Limits = HearingProtectionSettings;

constexpr int32_t kFullScalePeak = 256;

// T is deduced from the setting alone, so the value converts to the setting's type.
template <typename T>
int32_t request_hearing(tav_gmx_instance& core, Setting<T>& setting, std::type_identity_t<T> value) {
    return request(core, setting, value, core.protection.hearing.dirty);
}

}  // namespace

void tav::commit_protection(Protection& protection) {
    tav_gmx_pvt_hearing_protection_update_control(&protection.hearing);
    protection.limiter_peak.commit();
}

int32_t tav_gmx_peak_limiter_peak_set(tav_gmx_instance* core, int32_t peak) {
    // The peak comes in 256ths of full scale: 128 gives 0.5, and 0 or less gives 1/256, so the
    // limiter never gets a peak of zero.
    return request(*core, core->protection.limiter_peak,
                   static_cast<float>(std::clamp(peak, 1, kFullScalePeak)) / kFullScalePeak);
}

int32_t tav_gmx_hearing_protection_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request_hearing(*core, core->protection.hearing.enable, enable != 0);
}

int32_t tav_gmx_hearing_protection_rms_averaging_time_win_len_set(tav_gmx_instance* core, int32_t seconds) {
    return request_hearing(*core, core->protection.hearing.window,
                           std::clamp(seconds, Limits::kMinWindowSeconds, Limits::kMaxWindowSeconds));
}

int32_t tav_gmx_hearing_protection_rms_attenuation_target_set(tav_gmx_instance* core, tav_gmx_db16 target) {
    // A target above 0 dB counts as 0 dB. The limits are in the caller's units, so the clamp comes
    // before the conversion.
    return request_hearing(*core, core->protection.hearing.target,
                           log_gain_from_db16(std::clamp(target, Limits::kMinTarget, 0)));
}

int32_t tav_gmx_hearing_protection_attenuation_attack_time_set(tav_gmx_instance* core, int32_t milliseconds) {
    return request_hearing(*core, core->protection.hearing.attack,
                           std::clamp(milliseconds, Limits::kMinTimeMs, Limits::kMaxTimeMs));
}

int32_t tav_gmx_hearing_protection_attenuation_release_time_set(tav_gmx_instance* core, int32_t milliseconds) {
    return request_hearing(*core, core->protection.hearing.release,
                           std::clamp(milliseconds, Limits::kMinTimeMs, Limits::kMaxTimeMs));
}
