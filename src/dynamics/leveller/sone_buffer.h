// The loudness of one block, where the leveller's stages meet: the loudness model fills it, the leveller and the
// equalizer add the changes that they want, and the gain calculation turns those into band gains.
//
// Loudness is 0.042955305 log2(sone), with -1 for none. There is a slot for each analysed channel and, behind them, one
// for their sum. Every row has room for kMaxBands, whatever the band count.
#pragma once

#include <array>
#include <cstdint>

#include "base/arena.h"
#include "dynamics/leveller/band_math.h"
#include "signal/band_vector.h"

using tav_gmx_pvt_norm_log_sone = float;

struct tav_gmx_pvt_loudness_record {
    tav_gmx_pvt_norm_log_sone* specific;  // per band
    tav_gmx_pvt_norm_log_sone wideband;
};

struct tav_gmx_pvt_sone_buffer {
    float** accumulators;  // [slot][band]: a quarter of the wanted change of loudness
    tav_gmx_pvt_loudness_record* records;
};

namespace tav {

inline constexpr uint32_t kMaxAnalysedChannels = 3;
inline constexpr uint32_t kMaxLoudnessSlots = kMaxAnalysedChannels + 1;

// A single channel is its own sum.
constexpr uint32_t loudness_slots(uint32_t channels) { return channels > 1 ? channels + 1 : channels; }

inline constexpr tav_gmx_pvt_norm_log_sone kLoudnessDoubling = 0.042955305f;
inline constexpr tav_gmx_pvt_norm_log_sone kInaudible = -kAlmostOne;
// Of a programme that plays at the input target level.
inline constexpr tav_gmx_pvt_norm_log_sone kReferenceLoudness = 0.8019793f;
// Anything softer is a pause or noise, and is not to be levelled up.
inline constexpr tav_gmx_pvt_norm_log_sone kQuietLoudness = 0.6686316f;

// At listening levels.
inline constexpr float kLoudnessPerLogGain = 0.4452066f;

inline constexpr float kAccumulatorScale = 0.25f;

// Records with their rows, the values unset. Works on a counting arena too.
tav_gmx_pvt_loudness_record* lay_out_loudness_records(Arena& arena, uint32_t slots);

}  // namespace tav

extern "C" {

// Entry n is the loudness of n sone.
extern const std::array<tav_gmx_pvt_norm_log_sone, 41> TAV_GMX_PVT_A_ZV_SONE_TO_NORM_LOG_SONE;

uint32_t TAV_GMX_PVT_sone_buffer_query_memory(uint32_t slots, uint32_t bands);
// Leaves the values unset.
void TAV_GMX_PVT_sone_buffer_init(tav_gmx_pvt_sone_buffer* buffer, uint32_t slots, uint32_t bands, void* memory);

// One row.
uint32_t TAV_GMX_PVT_sone_buffer_channel_query_memory(uint32_t bands);
void TAV_GMX_PVT_sone_buffer_channel_init(float** row, void* memory);
}
