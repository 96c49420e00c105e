// The getters of the visualizer.
#include "dynamics/visualizer.h"

#include <span>

#include "core/params/request.h"
#include "signal/band_interpolation.h"

using namespace tav;

namespace {

// They must not fall, and at most one may lie at or beyond either end of the audible range.
bool are_valid_centres(std::span<const uint32_t> centres) {
    // Looks at neighbours only. Equal centres inside the range pass, while two that both lie at or
    // beyond the same end do not. A single centre forms no pair and passes whatever its frequency.
    const auto is_bad_pair = [](uint32_t low, uint32_t high) {
        return low > high || high <= kLowestAudibleHz || low >= kHighestAudibleHz;
    };
    return std::ranges::adjacent_find(centres, is_bad_pair) == centres.end();
}

}  // namespace

int32_t tav_gmx_vis_bands_get(tav_gmx_instance* core, uint32_t* count, int32_t* centres, tav_gmx_db16* gains,
                              tav_gmx_db16* excitations) {
    // The band count and the centres come from the coefficients and are copied outside the lock;
    // only the levels are read under it. Each array that is not null needs room for `bands`
    // values.
    const uint32_t bands = core->coefs->band_count;
    if (count != nullptr) *count = bands;
    if (centres != nullptr) std::copy_n(core->coefs->band_centres, bands, centres);
    return with_lock(*core, [&] {
        if (gains != nullptr) TAV_GMX_PVT_visualizer_gains_get(core->visualizer, gains, bands);
        if (excitations != nullptr) TAV_GMX_PVT_visualizer_excitations_get(core->visualizer, excitations, bands);
    });
}

int32_t tav_gmx_vis_custom_bands_get(tav_gmx_instance* core, uint32_t count, const int32_t* centres,
                                     tav_gmx_db16* gains, tav_gmx_db16* excitations) {
    if (count == 0 || count > kMaxBands || centres == nullptr || gains == nullptr || excitations == nullptr) return 0;
    // A negative centre turns into a very large number, so -5 followed by 100 counts as falling
    // and is refused.
    const auto* frequencies = reinterpret_cast<const uint32_t*>(centres);
    if (!are_valid_centres({frequencies, count})) return 0;
    return with_lock(*core, [&] {
        // The update has to come first, as the levels are computed for the bands it sets. Sharing
        // one lock keeps another caller's bands from slipping in between.
        TAV_GMX_PVT_visualizer_custom_bands_update(core->visualizer, core->coefs->band_centres, core->coefs->band_count,
                                                   count, frequencies);
        // Takes the excitations before the gains, the reverse of this function's own parameters.
        TAV_GMX_PVT_visualizer_custom_bands_compute(core->visualizer, excitations, gains);
    });
}
