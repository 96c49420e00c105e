// The volume modeler's map. Turning the volume down takes more loudness from the bass and the treble than from the
// middle. The modeler treats the volume as one change of loudness for all bands instead, which keeps the timbre.
#pragma once

#include <array>

extern "C" {

// The change of loudness at volumes of -102 dB to +30 dB, in steps of 6 dB.
extern const std::array<float, 23> TAV_GMX_PVT_A_MODELER_VLM_LEVELS;

// From a volume in the log unit. -1, which mutes, from -108 dB down, and 1 from +36 dB up.
float TAV_GMX_PVT_modeler_vlm_process(float volume);
}
