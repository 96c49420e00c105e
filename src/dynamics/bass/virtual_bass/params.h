// The virtual bass's parameters as the caller gives them, and the values that the control update makes of them.
#pragma once

#include <array>
#include <cstdint>

#include "base/setting.h"
#include "dynamics/bass/virtual_bass/tables.h"
#include "signal/gain.h"

namespace tav {

inline constexpr uint32_t kMaxSourceHz = 270;

// Of a sub-gain, and of its sum with the overall gain.
inline constexpr tav_gmx_db16 kMinOrderGain = db16_from_db(-30);
inline constexpr tav_gmx_db16 kMaxOrderGain = db16_from_db(6);

}  // namespace tav

struct tav_gmx_pvt_virtual_bass_active {
    int32_t mode = tav::kHarmonicsOff;
    // In cycles per slot.
    float source_low_norm = 0.0f;
    float source_high_norm = 0.0f;
    std::array<float, tav::kHarmonicOrders> order_gains{};
    const tav::SlopeRow* slope_row = nullptr;  // none when flat
    // The default range is the same bins at every rate.
    uint32_t mix_low_index = 1;
    uint32_t mix_high_index = 4;
};

struct tav_gmx_pvt_virtual_bass_params {
    int32_t mode_requested = tav::kHarmonicsOff;
    bool dirty = false;
    uint32_t base_rate = 0;

    // Hz
    tav::Setting<uint32_t> source_low{35};
    tav::Setting<uint32_t> source_high{160};
    tav::Setting<uint32_t> mix_low{94};
    tav::Setting<uint32_t> mix_high{469};

    tav::Setting<tav_gmx_db16> overall_gain;
    tav::Setting<std::array<tav_gmx_db16, tav::kHarmonicOrders>> subgains{{-32, -144, -192}};
    tav::Setting<int32_t> slope;  // dB per octave, -3..0

    tav_gmx_pvt_virtual_bass_active active;
};

struct tav_gmx_pvt_virtual_bass_state;

namespace tav {

// Switching the mode off also clears the state's transposer.
void commit_virtual_bass(tav_gmx_pvt_virtual_bass_params& params, tav_gmx_pvt_virtual_bass_state& state);

}  // namespace tav

extern "C" void tav_gmx_pvt_virtual_bass_params_init(tav_gmx_pvt_virtual_bass_params* params, int32_t base_rate);
