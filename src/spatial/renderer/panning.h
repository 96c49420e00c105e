// The filters of render group 0, which bypasses the head model: real gains that place a source between the ears.
#pragma once

#include "spatial/renderer/head_model.h"
#include "spatial/renderer/rate_tables.h"

namespace tav::renderer {

// The same gain in every bin. `left` runs from -1 to 1.
void pan_constant_power(float left, float gain, Spectrum& left_ear, Spectrum& right_ear);

// Also leaks each side into the other ear, at the frequencies whose period is long against the source's interaural
// delay. The result is normalised, so `gain` only decides between sound and silence.
void pan_with_crossfeed(const PcaTuning& pca, const tav_gmx_pvt_corvane_group_coefs& set, const RateTables& rate,
                        const Position& position, float gain, Spectrum& left_ear, Spectrum& right_ear);

}  // namespace tav::renderer
