// The two upmixers and their switches, which also decide whether a stereo input is virtualized.
#pragma once

#include <cstdint>

#include "base/arena.h"
#include "base/setting.h"
#include "core/tav_gmx.h"
#include "spatial/mixer.h"

struct tav_gmx_pvt_ltrt3d_state;
struct tav_gmx_pvt_ngcs;
struct tav_gmx_pvt_upmix_mode;

namespace tav {

enum class Ltrt3dMode : int32_t { kNoUpmix, kTo5_1_2, kTo7_1_4 };

struct SurroundDecoder {
    Setting<bool> enable{true};
    Setting<bool> centre_spreading;
    Setting<bool> ltrt3d_enable;
    Setting<Ltrt3dMode> ltrt3d_mode{Ltrt3dMode::kTo7_1_4};

    tav_gmx_pvt_ngcs* ngcs = nullptr;
    tav_gmx_pvt_ltrt3d_state* ltrt3d = nullptr;
    const tav_gmx_pvt_upmix_mode* mode_in_use = nullptr;

    // For the high band; built when the mode changes.
    void* upmix_mixer_memory = nullptr;
    const tav_gmx_pvt_mixer* upmix_mixer = nullptr;
};

void open_surround_decoder(tav_gmx_instance& core, Arena& arena);
void clear_surround_decoder(const SurroundDecoder& decoder);
void commit_surround_decoder(SurroundDecoder& decoder);

}  // namespace tav
