// The setters of bass extraction.
#include "core/params/request.h"

using namespace tav;

int32_t tav_gmx_bass_extraction_enable_set(tav_gmx_instance* core, int32_t enable) {
    auto& extraction = core->bass_extraction;
    // Stored as a bool, so 1 and 2 are the same request and going from one to the other changes
    // nothing.
    return request(*core, extraction.enable, enable != 0, extraction.dirty);
}

int32_t tav_gmx_bass_extraction_cutoff_frequency_set(tav_gmx_instance* core, int32_t hz) {
    constexpr uint32_t kLowestHz = 45;
    constexpr uint32_t kHighestHz = 500;
    auto& extraction = core->bass_extraction;
    // Held to 45..500 Hz: 30 is filed as 45 and 800 as 500.
    return request(*core, extraction.cutoff_frequency, clamp_unsigned(hz, kLowestHz, kHighestHz), extraction.dirty);
}
