/*
 * Turns a frame's magnitudes into a few cepstra by weighting them with mel filters, taking
 * logarithms and applying a cosine transform. Each frame becomes one row in the history, which
 * also holds the differences that the next row is built from, so frames must arrive in order. A
 * clip is then summarised from the stored rows, both per coefficient and per step between
 * neighbouring coefficients. With PCM input there are no filters and the rows stay zero.
 */
#include "mi/features/cepstrum.h"

#include <algorithm>

#include "base/const_math.h"
#include "mi/clip_vector.h"
#include "mi/features/history.h"
#include "mi/state.h"

using namespace tav;
using namespace tav::mi;

namespace {

// A row is the cepstra, then their first and their second differences.
constexpr uint32_t kDeltas = kCepstra;
constexpr uint32_t kSecondDeltas = 2 * kCepstra;
constexpr uint32_t kColumns = 3 * kCepstra;

}  // namespace

struct tav_gmx_pvt_mfcc_state {
    History<kColumns> history;
    const MelFilterbank* filters;  // null for PCM input
    int32_t log_shift;             // keeps a filter's output below 1, where the logarithm holds
    bool has_deltas;
};

namespace {

using State = tav_gmx_pvt_mfcc_state;
using Row = History<kColumns>::Row;

constexpr int32_t kFilterbankLogShift = 2;
constexpr int32_t kPcmLogShift = 7;
constexpr float kMagnitudeFloor = 1e-5f;

// Positions in the output. A step is the difference between neighbouring coefficients of one frame.
constexpr uint32_t kMeans = 0;
// Eight coefficients have only seven steps between them, so the step blocks are 7 long: 16 to 22,
// 23 to 29 and 38 to 44.
constexpr uint32_t kDeviations = 8;
constexpr uint32_t kStepMeans = 16;
constexpr uint32_t kStepDeviations = 23;
constexpr uint32_t kRecentDeviations = 30;
constexpr uint32_t kStepRecentDeviations = 38;

// Term k of a DCT-II over N filters takes cos(2 pi (2 filter + 1) k / 4N), so one period of 4N
// entries holds every angle needed.
constexpr uint32_t kCosinePeriod = 4 * kMelFilters;
constexpr auto kCosines = const_math::tabulate<float, kCosinePeriod>([](size_t i) {
    return const_math::sqrt(8.0 / kMelFilters) * const_math::cos_turns(static_cast<double>(i) / kCosinePeriod);
});

// What each filter adds to terms 1 to 8 of the DCT-II.
constexpr auto kBasis = const_math::tabulate<std::array<float, kCepstra>, kMelFilters>([](size_t filter) {
    // The i + 1 leaves out term 0, the overall level. The remainder wraps the angle: with 19
    // filters, the last filter and term 8 give 37 * 8 = 296, which is entry 68 of 76.
    return const_math::tabulate<float, kCepstra>(
        [=](size_t i) { return kCosines[(2 * filter + 1) * (i + 1) % kCosinePeriod]; });
});

// ln(magnitude + floor) / 128
float log_magnitude(const MelFilter& filter, const tav_gmx_pvt_mi_frame& frame, int32_t log_shift) {
    // The extra 1 is headroom on top of the input's own shift. The logarithm is told the same
    // shift, so it cancels out of the result.
    const int32_t shift = log_shift + 1;
    const int32_t to_reference = frame.reference_exponent - frame.exponent;
    const float magnitude =
        TAV_GMX_PVT_mi_vec_dot_production(&frame.magnitudes[filter.first_bin], filter.weights, filter.bins, shift);
    // The floor is scaled down by as much as the logarithm adds back, so it is 1e-5 at the
    // reference exponent whatever the frame's own exponent. With to_reference 3 and shift 3 it is
    // 2^-6 * 1e-5 here.
    const float floor = power_of_two(-to_reference - shift) * kMagnitudeFloor;
    return (static_cast<float>(to_reference) * kLogOfTwo + TAV_GMX_PVT_mi_vec_log(magnitude + floor, shift)) * 0.5f;
}

void write_cepstra(const State& state, const tav_gmx_pvt_mi_frame& frame, Row& row) {
    std::array<float, kCepstra> terms{};
    for (uint32_t filter = 0; filter < kMelFilters; ++filter) {
        // The filters are dereferenced without a check, so the caller must have ruled out PCM
        // input.
        const float level = log_magnitude((*state.filters)[filter], frame, state.log_shift);
        for (uint32_t i = 0; i < kCepstra; i += kLanes) {
            (F4::load(&terms[i]) + F4::load(&kBasis[filter][i]) * level).store(&terms[i]);
        }
    }
    // Clamping before doubling bounds the row to -1..1: a term of 0.3 becomes 0.6, and one of 0.7
    // becomes 1.
    for (uint32_t i = 0; i < kCepstra; ++i) row[i] = 2.0f * std::clamp(terms[i], -0.5f, 0.5f);
}

// Needs the cepstra already in `row`, and takes the first differences of `previous` for the second
// ones. A coefficient going 0.1, 0.3, 0.4 has first differences 0.2 and 0.1, and so a second
// difference of -0.1.
void write_deltas(const Row& previous, Row& row) {
    for (uint32_t i = 0; i < kCepstra; ++i) {
        row[kDeltas + i] = row[i] - previous[i];
        row[kSecondDeltas + i] = row[kDeltas + i] - previous[kDeltas + i];
    }
}

}  // namespace

constinit const std::array<float, kCosinePeriod> TAV_GMX_PVT_mdct_cos_tab = kCosines;

uint32_t TAV_GMX_PVT_mfcc_query_memory() { return bytes_for<State>(); }
uint32_t TAV_GMX_PVT_mfcc_query_scratch() { return bytes_for<Clip<kColumns>>(); }
uint32_t TAV_GMX_PVT_mfcc_query_clip_mem() { return kCepstrumSlot.bytes(); }
uint32_t TAV_GMX_PVT_delta_mfcc_query_clip_mem() { return kCepstralDeltaSlot.bytes(); }

State* TAV_GMX_PVT_mfcc_init(void* memory, const tav_gmx_pvt_mi_feature_config* config) {
    const bool is_filterbank = config->input_type == kFilterbankInput;
    auto* state = make_feature<State>(memory, *config);
    state->filters = is_filterbank ? &TAV_GMX_PVT_mfcc_filter_hcqmf_tab[config->rate_row] : nullptr;
    state->log_shift = is_filterbank ? kFilterbankLogShift : kPcmLogShift;
    state->has_deltas = config->clip32_tables;
    return state;
}

void TAV_GMX_PVT_mfcc_reset(State* state, uint32_t start_frame) {
    if (state != nullptr) state->history.reset(start_frame);
}

void TAV_GMX_PVT_mfcc_close(State* state) { wipe(state); }

void TAV_GMX_PVT_mfcc_frame_process(State* state, const tav_gmx_pvt_mi_frame* frame, void*) {
    Row row{};
    if (state->filters != nullptr) write_cepstra(*state, *frame, row);
    // This must come before the push, while the newest row is still that of the previous frame.
    if (state->has_deltas) write_deltas(state->history.newest(), row);
    state->history.push(row);
}

void TAV_GMX_PVT_mfcc_clip_process(State* state, float* out, float* delta_out, void* scratch) {
    const Clip<kColumns>& clip = state->history.take_clip(scratch);
    clip.summarise<0, kCepstra>({out + kMeans, out + kDeviations, out + kRecentDeviations});
    clip.summarise_steps<0, kCepstra - 1>({out + kStepMeans, out + kStepDeviations, out + kStepRecentDeviations});
    // Both kinds of difference lie side by side in the row, so one call covers all 16 columns.
    // Without deltas, `delta_out` is not written.
    if (state->has_deltas) clip.summarise<kDeltas, 2 * kCepstra>(StatisticsOut::packed(delta_out, 2 * kCepstra));
}

// A row begins with the cepstra, so its start serves as the list of coefficients.
const float* TAV_GMX_PVT_mfcc_get_current_mfcc(const State* state) { return state->history.newest().data(); }
