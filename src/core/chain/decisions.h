// Which way a block takes through the chain. A pure function of the active settings and the input's channel count.
#pragma once

#include <cstdint>

#include "core/tav_gmx.h"
#include "signal/gain.h"
#include "signal/layout.h"
#include "signal/steering.h"
#include "spatial/virtualizer_params.h"

namespace tav {

struct ChainSwitches {
    uint32_t input_channels = 2;
    tav_gmx_output_mode output_mode = TAV_GMX_OUTPUT_STEREO;
    bool matrix_to_stereo = false;  // a custom matrix with two outputs

    bool surround_decoder = false;
    bool ltrt3d_decoder = false;

    VirtualizerMode headphone_mode = VirtualizerMode::kAdvanced;
    VirtualizerMode speaker_mode = VirtualizerMode::kAdvanced;
    bool has_renderer = false;  // with its room and its head tuning

    bool steering_available = false;  // from the content analysis or from the caller's metadata
    SteeringEnables steering;

    bool dialog_enhancer = false;
    bool leveler = false;
    bool volume_modeler = false;
    bool ieq = false;
    bool has_device_chain = true;  // without one the leveller cannot run late

    tav_gmx_pvt_log_gain system_gain = 0.0f;
    tav_gmx_pvt_log_gain calibration_boost = 0.0f;
    tav_gmx_pvt_log_gain volmax_boost = 0.0f;
};

// Early is in the front end. Late is in the device chain, behind a steered mix, whose level it then evens out too.
enum class LevelerPath : uint32_t { kOff, kEarly, kLate };

struct Decisions {
    uint32_t input_channels;

    bool renderable;  // the input has surround channels, or an upmixer makes them
    bool headphone;
    bool speaker;
    bool advanced_headphone;
    bool advanced_speaker;
    tav_gmx_process_format virtualizer_format;  // the layout ahead of the custom matrix

    SteeringEnables steering;

    // Steering fades between a stereo input and its virtualized form.
    bool any_steering;  // of a module other than the binaural switch
    bool headphone_steering;
    bool advanced_headphone_steering;
    bool binaural_only;
    bool matrix_steering;
    bool advanced_speaker_steering;
    bool leveler_steering_mix;

    bool dialog_enhancer;  // the upmix then adds nothing to an input's centre
    bool leveler_active;   // also for the volume modeler or the intelligent equalizer alone
    LevelerPath leveler_path;

    tav_gmx_pvt_log_gain volmax_term;  // the volmax boost while the leveller is on
    tav_gmx_pvt_log_gain boost;        // that and the calibration boost, limited
    tav_gmx_pvt_log_gain system_gain;  // the volume with `boost`

    bool is_virtualized() const { return headphone || speaker; }
    bool needs_dry_copy() const { return advanced_speaker_steering || headphone_steering || leveler_steering_mix; }
};

inline constexpr tav_gmx_pvt_log_gain kMaxSystemGain = log_gain_from_db(44);

ChainSwitches active_switches(const tav_gmx_instance& core, uint32_t input_channels);
Decisions decide(const ChainSwitches& switches);

}  // namespace tav
