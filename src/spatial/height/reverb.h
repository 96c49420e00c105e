// The room of the height virtualizer, on one row of 80 bins per slot: three allpass sections that smear the input, and
// a network of four delay lines that feed each other. The network has no output of its own; the caller taps its lines.
#pragma once

#include <array>
#include <cstdint>

#include "spatial/height/delay_line.h"

namespace tav::height {

inline constexpr uint32_t kLines = 4;
using Lines = std::array<tav_gmx_pvt_delay_line*, kLines>;

}  // namespace tav::height

// The histories of the input and of each section's output.
struct tav_gmx_pvt_hp_height_fdn_allpass {
    tav::height::Lines lines;
};

struct tav_gmx_pvt_hp_height_reverb {
    tav::height::Lines lines;
};

extern "C" {

// One row of 80 bins.
extern const tav_gmx_pvt_delay_line_field TAV_GMX_PVT_A_HP_HEIGHT_ALLPASS_LINE_FIELDS[2];
extern const tav_gmx_pvt_delay_line_field TAV_GMX_PVT_A_HP_HEIGHT_REVERB_LINE_FIELDS[2];

uint32_t TAV_GMX_PVT_hp_height_fdn_allpass_query_memory();
tav_gmx_pvt_hp_height_fdn_allpass* TAV_GMX_PVT_hp_height_fdn_allpass_init(void* memory);
void TAV_GMX_PVT_hp_height_fdn_allpass_reset(tav_gmx_pvt_hp_height_fdn_allpass* diffuser);
// In place. The sections delay by 1, 2 and 3 slots.
void TAV_GMX_PVT_hp_height_fdn_allpass_process(tav_gmx_pvt_hp_height_fdn_allpass* diffuser, float coefficient,
                                               vmr_complex* row);

uint32_t TAV_GMX_PVT_hp_height_reverb_query_memory();
tav_gmx_pvt_hp_height_reverb* TAV_GMX_PVT_hp_height_reverb_init(void* memory);
void TAV_GMX_PVT_hp_height_reverb_reset(tav_gmx_pvt_hp_height_reverb* reverb);
// Feeds `row` to the network and leaves it filtered. The delays are at least 1 and at most 18, 23, 28 and 32 slots.
void TAV_GMX_PVT_hp_height_reverb_process(tav_gmx_pvt_hp_height_reverb* reverb, const float* const* feedback,
                                          const vmr_complex* const* line_gains, const vmr_complex* input_filter,
                                          const uint32_t* delays, vmr_complex* row);
// Each line's row that will reach its end `tap_offset` slots after the next one. The offset is below every delay.
void TAV_GMX_PVT_hp_height_reverb_peek(const tav_gmx_pvt_hp_height_reverb* reverb, const uint32_t* delays,
                                       uint32_t tap_offset, const vmr_complex** taps);
}
