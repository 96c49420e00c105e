// Mel cepstra: the shape of the spectral envelope in eight coefficients, each -1..1, without the overall level. The
// clip also gets their first and second differences over time, if the configuration has `clip32_tables`.
#pragma once

#include <array>
#include <cstdint>

#include "mi/features/feature_config.h"
#include "mi/features/mel_filters.h"
#include "mi/frame.h"

namespace tav::mi {

inline constexpr uint32_t kCepstra = 8;

}  // namespace tav::mi

struct tav_gmx_pvt_mfcc_state;

extern "C" {
uint32_t TAV_GMX_PVT_mfcc_query_memory();
uint32_t TAV_GMX_PVT_mfcc_query_scratch();
uint32_t TAV_GMX_PVT_mfcc_query_clip_mem();
tav_gmx_pvt_mfcc_state* TAV_GMX_PVT_mfcc_init(void* memory, const tav_gmx_pvt_mi_feature_config* config);
void TAV_GMX_PVT_mfcc_reset(tav_gmx_pvt_mfcc_state* state, uint32_t start_frame);
void TAV_GMX_PVT_mfcc_close(tav_gmx_pvt_mfcc_state* state);
void TAV_GMX_PVT_mfcc_frame_process(tav_gmx_pvt_mfcc_state* state, const tav_gmx_pvt_mi_frame* frame, void* scratch);
void TAV_GMX_PVT_mfcc_clip_process(tav_gmx_pvt_mfcc_state* state, float* out, float* delta_out, void* scratch);
uint32_t TAV_GMX_PVT_delta_mfcc_query_clip_mem();
// The coefficients of the newest frame.
const float* TAV_GMX_PVT_mfcc_get_current_mfcc(const tav_gmx_pvt_mfcc_state* state);

// sqrt(8 / 19) cos(2 pi i / 76)
extern const std::array<float, 4 * tav::mi::kMelFilters> TAV_GMX_PVT_mdct_cos_tab;
}
