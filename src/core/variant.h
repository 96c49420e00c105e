// Which groups of stages an instance has. Each function takes the variant and returns 0 or 1.
#pragma once

#include <cstdint>

extern "C" {
int32_t tav_gmx_pvt_device_processing_supported(int32_t variant);
int32_t tav_gmx_pvt_audio_optimizer_supported(int32_t variant);
int32_t tav_gmx_pvt_virtualization_supported(int32_t variant);
int32_t tav_gmx_pvt_surround_compressor_supported(int32_t variant);
}
