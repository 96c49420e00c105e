// The settings of the main and the woofer regulator, and the meters in which the two report what they do. Setters write
// `requested` in the caller's units; the commit converts it into `active`, which the device chain reads.
#pragma once

#include <array>
#include <cstdint>

#include "base/meter.h"
#include "signal/band_interpolation.h"
#include "signal/band_vector.h"

namespace tav {

// Of stress amounts, of sibilance amounts, and of channels in the tuning information.
inline constexpr uint32_t kMaxRegulatorSets = 4;
inline constexpr uint32_t kSibilanceAmounts = 6;

enum class RegulatorSet : int32_t { kMain, kWoofer };

// `Gain` is tav_gmx_db16 as requested and tav_gmx_pvt_log_gain once active.
template <typename Gain>
struct RegulatorThresholds {
    std::array<Gain, kMaxBands> low{};
    std::array<Gain, kMaxBands> high{};
    BandValues isolated{};  // 0 or 1
};

template <typename Gain>
struct RegulatorSettings {
    bool enable = false;
    bool speaker_distortion_enable = false;
    bool sibilance_enable = false;
    Gain timbre_preservation{};  // 0..16 as requested, 0..1 once active
    Gain overdrive{};
    Gain distortion_slope{};
    uint32_t stress_count = 1;
    std::array<Gain, kMaxRegulatorSets> stress_amounts{};
    uint32_t sibilance_count = 1;
    std::array<std::array<Gain, kSibilanceAmounts>, kMaxRegulatorSets> sibilance_amounts{};
    RegulatorThresholds<Gain> main;
    RegulatorThresholds<Gain> woofer;
};

// 1/16 dB per band.
using MeterRow = std::array<Meter, kMaxBands>;

struct RegulatorMeters {
    Meter channels{1};
    std::array<MeterRow, kMaxRegulatorSets> rows;  // the woofer has only the first
    MeterRow band_values;
};

}  // namespace tav

struct tav_gmx_pvt_regulator_params {
    const uint32_t* band_centres = nullptr;
    uint32_t band_count = 0;
    tav::RegulatorSettings<tav_gmx_db16> requested;
    tav::RegulatorSettings<tav_gmx_pvt_log_gain> active;
    bool changed = true;
    tav_gmx_pvt_interp interp;  // serves both tunings
};

struct tav_gmx_pvt_regulator_tuning_info {
    tav::RegulatorMeters main;
    tav::RegulatorMeters woofer;
};

extern "C" {
void TAV_GMX_PVT_tav_pvt_regulator_params_init(tav_gmx_pvt_regulator_params* params, const uint32_t* band_centres,
                                               uint32_t band_count);
// Clears one regulator's meters and returns its last row.
tav::MeterRow* TAV_GMX_PVT_tav_pvt_regulator_tuning_info_init(tav_gmx_pvt_regulator_tuning_info* info,
                                                              tav::RegulatorSet set);
void TAV_GMX_PVT_regulator_configure(tav_gmx_pvt_regulator_params* params, uint32_t count, const int32_t* frequencies,
                                     const tav_gmx_db16* low_thresholds, const tav_gmx_db16* high_thresholds,
                                     const int32_t* isolated, tav::RegulatorSet set);
// Switching the regulator off clears the meters.
void TAV_GMX_PVT_tav_pvt_regulator_params_update_control(tav_gmx_pvt_regulator_params* params,
                                                         tav_gmx_pvt_regulator_tuning_info* info);
}
