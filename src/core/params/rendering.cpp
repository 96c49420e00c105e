/*
 * Gives the virtualizers their memory and first state, replaces the headphone tuning, and clears
 * what they remember of earlier sound. The setter reads a tuning into the spare area under the
 * lock and requests it; the commit makes it active, swaps the two areas and has the renderer
 * initialise itself again. Clearing takes no memory and keeps the tuning, but it relies on the
 * states that opening has made.
 */
#include "core/params/rendering.h"

#include <utility>

#include "core/params/request.h"
#include "spatial/height/virtualizer.h"
#include "spatial/renderer/renderer.h"
#include "spatial/renderer/tuning_blob.h"
#include "spatial/speaker/adaptive.h"

using namespace tav;

namespace {

// The tables take any rate that they do not know for 48 kHz.
uint32_t tuning_rate(int32_t sample_rate) {
    // The multiples of 44.1 kHz are mapped by hand, so 176400 gives 44100, while 96000 passes
    // unchanged.
    return sample_rate == 88200 || sample_rate == 176400 ? 44100 : sample_rate;
}

// The filters of 5.1.2 at the default angles are made now; any others when the chain first needs them.
void open_pair_virtualizer(tav_gmx_instance& core, Arena& arena) {
    auto& pairs = core.rendering.pairs;
    for (tav_gmx_pvt_sv_pair& pair : pairs) pair = lay_out_pair(arena);
    // The pairs are laid out in a counting pass too, so that their memory is in the total, but
    // there is nothing yet to write filters into.
    if (arena.is_counting()) return;
    const tav_gmx_pvt_coefs& coefs = *core.coefs;
    const PairGrid grid = {coefs.bin_frequencies, coefs.band_ends, static_cast<uint32_t>(coefs.base_rate),
                           coefs.sv_bin_table};
    const tav_gmx_pvt_virtualizer_params& settings = core.virtualizer;
    prepare_pair(pairs[kFrontPair], grid, nominal_angle(kFrontPair, k5_1_2), settings.front_angle.active);
    prepare_pair(pairs[kSurroundPair], grid, nominal_angle(kSurroundPair, k5_1_2), settings.surround_angle.active);
    // In 5.1.2 the height and the surround pair both have a nominal angle of 90 degrees, so the
    // height pair can follow the one just prepared, which must therefore come first.
    prepare_pair_like(pairs[kHeightPair], pairs[kSurroundPair]);
}

}  // namespace

const renderer::RoomTuning* TAV_GMX_PVT_tav_gmx_get_default_room_tuning_coef(int32_t sample_rate) {
    return corvane_get_default_room_tuning_coef(tuning_rate(sample_rate));
}

const renderer::PcaTuning* TAV_GMX_PVT_tav_gmx_get_default_pca_tuning_coef(int32_t sample_rate) {
    return corvane_get_default_pca_tuning_coef(tuning_rate(sample_rate));
}

void tav::open_rendering(tav_gmx_instance& core, Arena& arena) {
    Rendering& rendering = core.rendering;
    const uint32_t base_rate = core.coefs->base_rate;
    rendering.tuning = Setting(renderer::builtin_tuning(base_rate));
    rendering.tuning_area = arena.take_bytes(renderer::kTuningAreaBytes);
    rendering.spare_tuning_area = arena.take_bytes(renderer::kTuningAreaBytes);

    // Sized for the largest room and the most channels, so that a restart can build the renderer
    // in the same memory.
    rendering.renderer_memory =
        arena.take_bytes(TAV_GMX_PVT_corvane_query_memory(kMaxChannels, &renderer::kLargestRoom));
    if (rendering.renderer_memory != nullptr) restart_renderer(rendering);
    if (void* memory = arena.take_bytes(TAV_GMX_PVT_asv_query_memory(kMaxBands))) {
        rendering.asv = TAV_GMX_PVT_asv_init(kMaxBands, base_rate, core.virtualizer.front_angle.active, memory);
    }
    if (void* memory = arena.take_bytes(TAV_GMX_PVT_hp_height_query_memory())) {
        rendering.height = TAV_GMX_PVT_hp_height_init(memory);
    }
    open_pair_virtualizer(core, arena);
}

// Builds the state anew in the memory that it already has, so nothing may be using the old state
// meanwhile.
void tav::restart_renderer(Rendering& rendering) {
    rendering.renderer = TAV_GMX_PVT_corvane_init(kMaxChannels, rendering.renderer_memory);
}

void tav::commit_rendering(Rendering& rendering) {
    if (!std::exchange(rendering.tuning_changed, false)) return;
    rendering.tuning.commit();
    // The new tuning may point into the spare area, which now becomes the one in use. Without the
    // swap the next blob would be read over a tuning that the renderer is working with.
    std::swap(rendering.tuning_area, rendering.spare_tuning_area);
    corvane_requires_init_set(rendering.renderer, 1);
}

// Needs an instance whose virtualizers were opened, because the height state is dereferenced
// without a check.
void tav::clear_rendering(Rendering& rendering) {
    corvane_requires_init_set(rendering.renderer, 1);
    TAV_GMX_PVT_asv_reset(rendering.asv, kMaxBands);
    clear_height_virtualizer(rendering);
    clear_pair_virtualizer(rendering);
}

void tav::clear_height_virtualizer(Rendering& rendering) {
    TAV_GMX_PVT_hp_height_fdn_allpass_reset(rendering.height->diffuser);
    TAV_GMX_PVT_hp_height_reverb_reset(rendering.height->reverb);
}

void tav::clear_pair_virtualizer(Rendering& rendering) {
    for (const tav_gmx_pvt_sv_pair& pair : rendering.pairs) TAV_GMX_PVT_sv_clear_center_state(pair.state, kMaxBands);
}

int32_t tav_gmx_advanced_headphone_virtualizer_tuning_set(tav_gmx_instance* core, const int32_t* blob) {
    return with_lock(*core, [&] {
        if (!core->has_virtualizers()) return;
        Rendering& rendering = core->rendering;
        // The reader holds a blob to the rate of the head model that it replaces, so it is always shown ours.
        tav_gmx_pvt_corvane_tuning tuning = renderer::builtin_tuning(core->coefs->base_rate);
        // No blob means a return to the built-in tuning. A blob that does not fit or cannot be
        // read leaves the requested tuning as it was, and the caller gets the same result as on
        // success.
        if (blob != nullptr) {
            const bool is_read = renderer::blob_fits(blob) && TAV_GMX_PVT_corvane_serial_tuning_init(
                                                                  blob, &tuning.room, &tuning.pca, &tuning.speaker,
                                                                  rendering.spare_tuning_area) == 0;
            if (!is_read) return;
        }
        rendering.tuning.request(tuning);
        // Raised without comparing, because even a tuning with the same pointers may have new
        // contents behind them.
        core->dirty = rendering.tuning_changed = true;
    });
}
