/*
 * Rates, for each sub-band of a frame, how strongly its peaks stand out, and keeps one row of
 * these values per frame. Processing a clip reduces the rows to statistics per sub-band. The band
 * limits come from the configuration, which provides them only for filterbank input in 32-frame
 * clips with the clip32 tables on, and frames can be processed only then.
 */
#include "mi/features/contrast.h"

#include "mi/clip_vector.h"
#include "mi/features/history.h"
#include "mi/state.h"

using namespace tav;
using namespace tav::mi;

struct tav_gmx_pvt_sbsc_state {
    History<kSubbands> history;
    const SubbandEdges* edges;
};

namespace {

using State = tav_gmx_pvt_sbsc_state;

// Both hold before the frame was normalised, so that faint noise shows no contrast.
constexpr float kFlatRange = 1e-8f;
constexpr float kMagnitudeFloor = 1e-5f;

}  // namespace

uint32_t TAV_GMX_PVT_sbsc_query_memory() { return bytes_for<State>(); }
uint32_t TAV_GMX_PVT_sbsc_query_scratch() { return bytes_for<Clip<kSubbands>>(); }
uint32_t TAV_GMX_PVT_sbsc_query_clip_mem() { return kContrastSlot.bytes(); }

State* TAV_GMX_PVT_sbsc_init(void* memory, const tav_gmx_pvt_mi_feature_config* config) {
    auto* state = make_feature<State>(memory, *config);
    // Only the pointer is kept, so the table must outlive the state.
    state->edges = config->subband_edges;
    return state;
}

void TAV_GMX_PVT_sbsc_reset(State* state, uint32_t start_frame) {
    if (state != nullptr) state->history.reset(start_frame);
}

void TAV_GMX_PVT_sbsc_close(State* state) { wipe(state); }

void TAV_GMX_PVT_sbsc_frame_process(State* state, const tav_gmx_pvt_mi_frame* frame) {
    // Both limits are moved to the frame's own scale, so they grow with its exponent. With
    // exponent 4 and reference exponent 1, the flat range is 16 * 1e-8 and the floor is 2^2 *
    // 1e-5.
    const float flat_range = power_of_two(frame->exponent) * kFlatRange;
    const float floor = power_of_two(frame->exponent - frame->reference_exponent - 1) * kMagnitudeFloor;
    SubbandValues row;
    for (uint32_t band = 0; band < kSubbands; ++band) {
        row[band] = peak_contrast(subband(frame->spectrum(), *state->edges, band), flat_range, floor);
    }
    state->history.push(row);
}

void TAV_GMX_PVT_sbsc_clip_process(State* state, float* out, void* scratch) {
    // Each of the three statistics takes kSubbands values, 24 in all.
    state->history.take_clip(scratch).summarise(StatisticsOut::packed(out, kSubbands));
}
