// The switches of the two upmixers. They also decide whether a stereo input is virtualized.
#pragma once

#include <cstdint>

#include "base/setting.h"

namespace tav {

enum class Ltrt3dMode : int32_t { kNoUpmix, kTo5_1_2, kTo7_1_4 };

struct SurroundDecoder {
    Setting<bool> enable{true};
    Setting<bool> centre_spreading;
    Setting<bool> ltrt3d_enable;
    Setting<Ltrt3dMode> ltrt3d_mode{Ltrt3dMode::kTo7_1_4};
};

void commit_surround_decoder(SurroundDecoder& decoder);

}  // namespace tav
