// The two units of gains and levels. Callers speak in steps of 1/16 dB; inside, 1.0 stands for 130 dB.
#pragma once

#include <cstdint>

#include "signal/fast_math.h"

using tav_gmx_db16 = int32_t;
using tav_gmx_pvt_log_gain = float;

namespace tav {

// Silence, and the floor of every level.
inline constexpr tav_gmx_pvt_log_gain kLogSilence = -1.0f;
inline constexpr int32_t kDbPerLogUnit = 130;

constexpr tav_gmx_db16 db16_from_db(int32_t db) { return db * 16; }

inline constexpr tav_gmx_db16 kDb16Silence = db16_from_db(-kDbPerLogUnit);
inline constexpr float kDb16PerLogUnit = db16_from_db(kDbPerLogUnit);

// 130 dB in factors of two. The exact figure serves in a few places; most conversions use the rounded one on purpose.
inline constexpr float kOctavesPerLogUnit = 21.5927734375f;
inline constexpr float kExactOctavesPerLogUnit = 21.592533f;

// A factor of two in amplitude (6.02 dB) and in power (3.01 dB).
inline constexpr tav_gmx_pvt_log_gain kLogAmplitudeDoubling = 0.046312306f;
inline constexpr tav_gmx_pvt_log_gain kLogPowerDoubling = 0.023156153f;

constexpr tav_gmx_pvt_log_gain log_gain_from_db(double db) { return static_cast<float>(db / kDbPerLogUnit); }
constexpr tav_gmx_pvt_log_gain log_gain_from_db16(tav_gmx_db16 gain) {
    return static_cast<float>(gain) * 0.00048076923f;
}

// Rounds down.
inline tav_gmx_db16 db16_from_log_gain(tav_gmx_pvt_log_gain gain) {
    const float steps = gain * kDb16PerLogUnit;
    const auto truncated = static_cast<tav_gmx_db16>(steps);
    return truncated - (static_cast<float>(truncated) > steps);
}

inline float linear_from_log_gain(tav_gmx_pvt_log_gain gain) { return fast_exp2(gain * kOctavesPerLogUnit); }
inline F4 linear_from_log_gain(F4 gain) { return fast_exp2(gain * kOctavesPerLogUnit); }

inline float linear_from_db16(tav_gmx_db16 gain) { return linear_from_log_gain(log_gain_from_db16(gain)); }

// T is float or F4.
template <typename T>
T power_from_log_gain(T level) {
    return fast_exp2(level * (2 * kOctavesPerLogUnit));
}

// For amplitude > 0.
inline tav_gmx_pvt_log_gain log_gain_from_linear(float amplitude) {
    return fast_log2(amplitude) * kLogAmplitudeDoubling;
}

// Callers give the strength of an effect as an amount from 0 to this.
inline constexpr int32_t kFullAmount = 16;

constexpr float share_from_amount(int32_t amount) { return static_cast<float>(amount) / kFullAmount; }

}  // namespace tav
