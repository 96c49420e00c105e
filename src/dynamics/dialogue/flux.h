// The dialogue enhancer's own speech indicator. It compares the spectrum of the last 0.1 s with that of the 0.1 s
// before: speech keeps changing its shape and reads +1, steady sound reads -1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dynamics/dialogue/frame_filters.h"
#include "dynamics/dialogue/groups.h"

namespace tav::dialogue {

inline constexpr uint32_t kLongestFluxWindow = 18;  // blocks
inline constexpr uint32_t kAveragedFluxWindows = 4;

struct GroupFlux {
    tav_gmx_pvt_vmr_shift_ex_avg_filter window_sum;
    tav_gmx_pvt_vmr_ex_delay previous_window;
    tav_gmx_pvt_vmr_scalar_avg_filter mean_change;
    float indicator;

    alignas(kRowAlignment) std::array<BandArray, kLongestFluxWindow> sum_ring;
    alignas(kRowAlignment) std::array<std::byte, tav_gmx_pvt_vmr_ex_delay::bytes(kLongestFluxWindow)> delay_memory;
    std::array<float, kAveragedFluxWindows * kLongestFluxWindow> change_ring;
};

}  // namespace tav::dialogue

struct tav_gmx_pvt_de_flux_state {
    std::array<tav::dialogue::GroupFlux, tav::dialogue::kAnalysedGroups> groups;
};

extern "C" {
void TAV_GMX_PVT_de_flux_state_init(tav_gmx_pvt_de_flux_state* flux, uint32_t base_rate);
void TAV_GMX_PVT_de_flux_state_clear(tav_gmx_pvt_de_flux_state* flux);
// `powers` are linear, and zero in unused bands; `tags` is not read. Without any power an indicator keeps its value.
void TAV_GMX_PVT_de_flux_process(tav_gmx_pvt_de_flux_state* flux, uint32_t groups, const tav::BandArray* powers,
                                 const int32_t* tags, float* indicators);
}
