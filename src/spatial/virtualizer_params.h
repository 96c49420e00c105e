// The settings that the headphone and speaker virtualizers share: which one runs, where the real loudspeakers stand,
// and how far away the binaural renderer puts its sources. The core's setters write them and its chain reads them.
#pragma once

#include <array>
#include <cstdint>

#include "base/setting.h"

namespace tav {

// Basic: the height virtualizer for headphones, the per-pair one for loudspeakers. Advanced: the binaural renderer.
enum class VirtualizerMode : int32_t { kBasic = 1, kAdvanced = 2 };

struct RenderingConfig {
    int32_t distance = 103;  // 4..160
    // The distances of render groups 2, 3 and 1, as Q15 shares of `distance`.
    std::array<int32_t, 3> distance_factors = {32568, 11164, 5090};
    bool near_is_anechoic = false;
    // Render groups, 0..3.
    uint32_t front_group = 3;
    uint32_t centre_group = 3;
    uint32_t other_group = 3;

    bool operator==(const RenderingConfig&) const = default;
};

// From a caller's eight values in the order of the fields, brought into range. Null gives the defaults.
RenderingConfig make_rendering_config(const int32_t* values);

}  // namespace tav

struct tav_gmx_pvt_virtualizer_params {
    // Degrees off the centre line; a pair at 0 is not virtualized.
    using Angle = tav::Setting<uint32_t>;
    Angle front_angle{10};
    Angle surround_angle{10};
    Angle rear_surround_angle{10};
    Angle height_angle{10};
    Angle rear_height_angle{10};

    tav::Setting<uint32_t> start_band;
    uint32_t start_bin = 0;  // of the active start band
    tav::Setting<uint32_t> advanced_speaker_start_bin{6};
    tav::Setting<int32_t> steerer_source_distance{4};

    tav::Setting<tav::VirtualizerMode> headphone_mode{tav::VirtualizerMode::kAdvanced};
    tav::Setting<tav::VirtualizerMode> speaker_mode{tav::VirtualizerMode::kAdvanced};
    tav::Setting<tav::RenderingConfig> headphone_config;
    tav::Setting<tav::RenderingConfig> speaker_config;

    // Raised by the commit and cleared by the chain when the renderer has the configuration, both on the audio thread.
    bool hp_config_changed = true;
    bool spk_config_changed = true;

    bool changed = true;
};

extern "C" {
void tav_gmx_pvt_virtualizer_param_init(tav_gmx_pvt_virtualizer_params* params);
void tav_gmx_pvt_virtualizer_update_control(tav_gmx_pvt_virtualizer_params* params, const uint32_t* band_ends);
}
