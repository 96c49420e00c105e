/*
 * Measures, for each frame, how far the magnitude moves between neighbouring bins of each
 * sub-band, divided by the norm of the whole frame. The frame call pushes one row of sub-band
 * values into the history, and the clip call takes the gathered rows out and reduces them to
 * statistics. The state only borrows the edge and width tables from the config, so they must
 * outlive it.
 */
#include "mi/features/variation.h"

#include <algorithm>
#include <cmath>

#include "mi/clip_vector.h"
#include "mi/features/history.h"
#include "mi/state.h"

using namespace tav;
using namespace tav::mi;

struct tav_gmx_pvt_sbpp_state {
    History<kSubbands> history;
    const SubbandEdges* edges;
    const SubbandValues* reciprocal_widths;
};

namespace {

using State = tav_gmx_pvt_sbpp_state;

// The frame's norm is taken at 1/16 and limited to 1 there.
constexpr int32_t kNormShift = 4;

// A band of n bins has n - 1 steps, so an empty or one-bin band gives 0. For 0.1, 0.4, 0.2 and a
// gain of 0.5 the result is 0.15 + 0.1 = 0.25.
float sum_of_steps(Values band, float gain) {
    float total = 0.0f;
    for (size_t bin = 1; bin < band.size(); ++bin) total += std::fabs((band[bin] - band[bin - 1]) * gain);
    return total;
}

}  // namespace

uint32_t TAV_GMX_PVT_sbpp_query_memory() { return bytes_for<State>(); }
uint32_t TAV_GMX_PVT_sbpp_query_scratch() { return bytes_for<Clip<kSubbands>>(); }
uint32_t TAV_GMX_PVT_sbpp_query_clip_mem() { return kVariationSlot.bytes(); }

State* TAV_GMX_PVT_sbpp_init(void* memory, const tav_gmx_pvt_mi_feature_config* config) {
    auto* state = make_feature<State>(memory, *config);
    state->edges = config->subband_edges;
    state->reciprocal_widths = config->subband_reciprocals;
    return state;
}

void TAV_GMX_PVT_sbpp_reset(State* state, uint32_t start_frame) {
    if (state != nullptr) state->history.reset(start_frame);
}

void TAV_GMX_PVT_sbpp_close(State* state) { wipe(state); }

void TAV_GMX_PVT_sbpp_frame_process(State* state, const tav_gmx_pvt_mi_frame* frame) {
    const float* magnitudes = frame->magnitudes.data();
    const float power = TAV_GMX_PVT_mi_vec_dot_production(magnitudes, magnitudes, frame->bins, 2 * kNormShift);
    SubbandValues row{};
    // A silent frame skips the division by a zero norm but still pushes its row of zeros, so the
    // history gains one row per frame.
    if (power > 0.0f) {
        // The 1/16 cancels out: a norm of 2 gives a power of 4/256, a root of 1/8 and 0.0625 /
        // 0.125 = 1/2.
        const float inverse_norm = power_of_two(-kNormShift) / std::sqrt(std::min(power, 1.0f));
        for (uint32_t band = 0; band < kSubbands; ++band) {
            const Values bins = subband(frame->spectrum(), *state->edges, band);
            row[band] = inverse_norm * sum_of_steps(bins, (*state->reciprocal_widths)[band]);
        }
    }
    state->history.push(row);
}

void TAV_GMX_PVT_sbpp_clip_process(State* state, float* out, void* scratch) {
    state->history.take_clip(scratch).summarise(StatisticsOut::packed(out, kSubbands));
}
