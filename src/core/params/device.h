// The settings of the stages that are tuned to the playback device. Only the full variant commits them.
// The regulators' setters and getters are in regulator.cpp.
#pragma once

#include <cstdint>

#include "base/arena.h"
#include "base/setting.h"
#include "core/tav_gmx.h"
#include "dynamics/audio_optimizer.h"
#include "dynamics/bass/bass_compressor.h"
#include "dynamics/bass/bass_enhancer.h"
#include "dynamics/complex_equalizer.h"
#include "dynamics/graphic_equalizer.h"
#include "dynamics/regulator/regulator_params.h"

namespace tav {

struct DeviceTuning {
    TAV_GMX_PVT_tav_pvt_graphic_equalizer graphic_equalizer;
    tav_gmx_pvt_complex_equalizer_params* complex_equalizer = nullptr;
    TAV_GMX_PVT_tav_pvt_bass_enhancer bass_enhancer;
    tav_gmx_pvt_bass_mbdrc_params bass_compressor;
    TAV_GMX_PVT_tav_pvt_audio_optimizer* audio_optimizer = nullptr;  // in the full variant

    tav_gmx_pvt_regulator_params regulator;
    tav_gmx_pvt_regulator_tuning_info tuning_info;
    Setting<bool> woofer_regulator_enable;
    Setting<uint32_t> custom_woofer_channel;
};

void open_device_tuning(tav_gmx_instance& core, Arena& arena);
void commit_device_tuning(tav_gmx_instance& core);

}  // namespace tav
