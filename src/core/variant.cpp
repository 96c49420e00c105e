/*
 * Compares the variant with two constants, so any other value gives 0 throughout; the optimizer
 * shares the device processing answer and the surround compressor the virtualization answer.
 */
#include "core/variant.h"

#include "core/tav_gmx.h"

int32_t tav_gmx_pvt_device_processing_supported(int32_t variant) { return variant == TAV_GMX_VARIANT_FULL; }

int32_t tav_gmx_pvt_audio_optimizer_supported(int32_t variant) {
    return tav_gmx_pvt_device_processing_supported(variant);
}

int32_t tav_gmx_pvt_virtualization_supported(int32_t variant) {
    return variant == TAV_GMX_VARIANT_FULL || variant == TAV_GMX_VARIANT_NO_DEVICE_PROCESSING;
}

int32_t tav_gmx_pvt_surround_compressor_supported(int32_t variant) {
    return tav_gmx_pvt_virtualization_supported(variant);
}
