// For setters that take arrays: copies values clamped to low..high and returns 1 when the destination changed. With
// `force`, any copy of at least one value counts as a change.
#pragma once

#include <cstdint>

extern "C" {
uint32_t TAV_GMX_PVT_tav_utilities_update_clip_unsigned(const uint32_t* source, uint32_t count, uint32_t force,
                                                        uint32_t low, uint32_t high, uint32_t* destination);
uint32_t TAV_GMX_PVT_tav_utilities_update_clip_signed(const int32_t* source, uint32_t count, uint32_t force,
                                                      int32_t low, int32_t high, int32_t* destination);
}
