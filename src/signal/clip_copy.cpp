/*
 * Clamps, compares and stores in one pass, with one template behind both the signed and the
 * unsigned entry point.
 */
#include "signal/clip_copy.h"

#include <algorithm>

namespace {

template <typename T>
uint32_t clip_copy(const T* source, uint32_t count, bool force, T low, T high, T* destination) {
    bool changed = false;
    for (uint32_t i = 0; i < count; ++i) {
        const T value = source[i] < low ? low : std::min(source[i], high);
        // Must precede the store, which overwrites the old value. The clamped value is what
        // counts: with a high of 20, a source of 30 over a stored 20 is no change.
        changed = changed || force || destination[i] != value;
        destination[i] = value;
    }
    return changed;
}

}  // namespace

uint32_t TAV_GMX_PVT_tav_utilities_update_clip_unsigned(const uint32_t* source, uint32_t count, uint32_t force,
                                                        uint32_t low, uint32_t high, uint32_t* destination) {
    return clip_copy(source, count, force != 0, low, high, destination);
}

uint32_t TAV_GMX_PVT_tav_utilities_update_clip_signed(const int32_t* source, uint32_t count, uint32_t force,
                                                      int32_t low, int32_t high, int32_t* destination) {
    return clip_copy(source, count, force != 0, low, high, destination);
}
