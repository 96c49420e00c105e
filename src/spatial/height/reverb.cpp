/*
 * Implements the diffuser, three all-pass sections in series, and the reverb, a network of four
 * delay lines that feed each other through a matrix. Both keep their past in delay lines with one
 * row per slot, handled through LineKind, and both advance by one slot per call. Each process call
 * also rewrites the caller's row: the diffuser leaves its output there, the network its filtered
 * input. The network's own output is read from its lines with the peek.
 */
#include "spatial/height/reverb.h"

#include "base/arena.h"
#include "dsp/complex_math.h"
#include "signal/bands.h"

using namespace tav;
using namespace tav::height;

namespace {

using RowField = tav_gmx_pvt_delay_line_clvec_field;

// The row type keeps this address as its `arg`, so the configuration has to live as long as the
// program.
constexpr tav_gmx_pvt_delay_line_clvec_config kOneRow = {1, kRowBins};
constexpr tav_gmx_pvt_delay_line_field kRowType = {.arg = &kOneRow,
                                                   .size_query = TAV_GMX_PVT_delay_line_clvec_size_query,
                                                   .size = 0,
                                                   .alignment = 4,
                                                   .initialize = TAV_GMX_PVT_delay_line_clvec_initialize,
                                                   .copy = TAV_GMX_PVT_delay_line_clvec_copy,
                                                   .reset = TAV_GMX_PVT_delay_line_clvec_reset};

// Four delay lines whose records are single rows.
struct LineKind {
    const tav_gmx_pvt_delay_line_field* fields;
    std::array<uint32_t, kLines> lengths;

    // Runs once to count and once to place. The line sizes are queried in both passes, but lines
    // are set up only when there is memory. The reset at the end is needed because the init leaves
    // the rows uncleared.
    template <typename State>
    State* lay_out(Arena& arena) const {
        auto* state = arena.take<State>(1, kRowAlignment);
        for (uint32_t i = 0; i < kLines; ++i) {
            if (void* memory = arena.take_bytes(TAV_GMX_PVT_delay_line_query_memory(fields, lengths[i]))) {
                state->lines[i] = TAV_GMX_PVT_delay_line_init(fields, lengths[i], memory);
            }
        }
        if (state) reset(state->lines);
        return state;
    }

    void reset(const Lines& lines) const {
        // A model without rows is enough, as the reset takes only its row count. A null value
        // would not do: the row type reads the model.
        constexpr RowField kModel = {nullptr, 1};
        const void* const values[] = {&kModel};
        for (uint32_t i = 0; i < kLines; ++i) TAV_GMX_PVT_delay_line_reset(lines[i], fields, lengths[i], values);
    }

    // `writes` runs from 1, the newest row, to the line's count, the oldest. In a line of 18, 1
    // becomes offset 17 and 18 becomes offset 0. A larger value would wrap around below zero.
    const vmr_complex* written_ago(const tav_gmx_pvt_delay_line* line, uint32_t writes) const {
        void* field = nullptr;
        void** const outputs[] = {&field};
        TAV_GMX_PVT_delay_line_peek_indirect_offset(line, fields, line->count - writes, outputs);
        return static_cast<RowField*>(field)->rows[0];
    }

    // Still holds the oldest row.
    vmr_complex* row_to_write(tav_gmx_pvt_delay_line* line) const {
        void* field = nullptr;
        void** const outputs[] = {&field};
        TAV_GMX_PVT_delay_line_write_indirect(line, fields, outputs);
        return static_cast<RowField*>(field)->rows[0];
    }

    // The address of the parameter serves as a list of one row. The samples are copied, so the
    // caller keeps its row.
    void write(tav_gmx_pvt_delay_line* line, vmr_complex* row) const {
        const RowField source = {&row, 1};
        const void* const sources[] = {&source};
        TAV_GMX_PVT_delay_line_write(line, fields, sources);
    }
};

// A line of the diffuser is as long as the delay of the section that it feeds.
constexpr LineKind kDiffuser = {TAV_GMX_PVT_A_HP_HEIGHT_ALLPASS_LINE_FIELDS, {1, 2, 3, 3}};
// The lengths are upper limits for the delays that the caller passes.
constexpr LineKind kNetwork = {TAV_GMX_PVT_A_HP_HEIGHT_REVERB_LINE_FIELDS, {18, 23, 28, 32}};

auto* lay_out_diffuser(Arena& arena) { return kDiffuser.lay_out<tav_gmx_pvt_hp_height_fdn_allpass>(arena); }
auto* lay_out_network(Arena& arena) { return kNetwork.lay_out<tav_gmx_pvt_hp_height_reverb>(arena); }

// `past_input` is replaced by the present one.
void run_allpass(float* row, float* past_input, const float* past_output, float coefficient) {
    // Computes y[n] = x[n-D] - g * y[n-D] + g * x[n], which passes all frequencies at equal level.
    // With g = 0.6 an impulse of 1 gives 0.6 at once, 1 - 0.36 = 0.64 after D slots and -0.384
    // after 2D. The coefficient is real, so real and imaginary parts can be treated alike as 2 *
    // kRowBins floats.
    for (uint32_t i = 0; i < 2 * kRowBins; i += kLanes) {
        const F4 input = F4::load(row + i);
        (F4::load(past_input + i) - F4::load(past_output + i) * coefficient + input * coefficient).store(row + i);
        input.store(past_input + i);
    }
}

}  // namespace

// The empty second entry ends the table.
constexpr tav_gmx_pvt_delay_line_field TAV_GMX_PVT_A_HP_HEIGHT_ALLPASS_LINE_FIELDS[] = {kRowType, {}};
constexpr tav_gmx_pvt_delay_line_field TAV_GMX_PVT_A_HP_HEIGHT_REVERB_LINE_FIELDS[] = {kRowType, {}};

uint32_t TAV_GMX_PVT_hp_height_fdn_allpass_query_memory() { return bytes_for(lay_out_diffuser); }

tav_gmx_pvt_hp_height_fdn_allpass* TAV_GMX_PVT_hp_height_fdn_allpass_init(void* memory) {
    Arena arena(memory);
    return lay_out_diffuser(arena);
}

void TAV_GMX_PVT_hp_height_fdn_allpass_reset(tav_gmx_pvt_hp_height_fdn_allpass* diffuser) {
    kDiffuser.reset(diffuser->lines);
}

// Line s holds the past inputs of section s, and line s + 1 its past outputs, which are also the
// inputs of the next section. Sections 0, 1 and 2 thus delay by 1, 2 and 3 slots with four lines
// instead of six.
void TAV_GMX_PVT_hp_height_fdn_allpass_process(tav_gmx_pvt_hp_height_fdn_allpass* diffuser, float coefficient,
                                               vmr_complex* row) {
    const Lines& lines = diffuser->lines;
    for (uint32_t section = 0; section + 1 < kLines; ++section) {
        // Has to be read before the next section writes to that line: for section 2 this is the
        // oldest row of a line of 3, which the write after the loop replaces.
        const vmr_complex* past_output = kDiffuser.written_ago(lines[section + 1], kDiffuser.lengths[section]);
        run_allpass(as_floats(row), as_floats(kDiffuser.row_to_write(lines[section])), as_floats(past_output),
                    coefficient);
    }
    // No section follows to store the last output, so it is written here for the last section's
    // feedback.
    kDiffuser.write(lines.back(), row);
}

uint32_t TAV_GMX_PVT_hp_height_reverb_query_memory() { return bytes_for(lay_out_network); }

tav_gmx_pvt_hp_height_reverb* TAV_GMX_PVT_hp_height_reverb_init(void* memory) {
    Arena arena(memory);
    return lay_out_network(arena);
}

void TAV_GMX_PVT_hp_height_reverb_reset(tav_gmx_pvt_hp_height_reverb* reverb) { kNetwork.reset(reverb->lines); }

void TAV_GMX_PVT_hp_height_reverb_process(tav_gmx_pvt_hp_height_reverb* reverb, const float* const* feedback,
                                          const vmr_complex* const* line_gains, const vmr_complex* input_filter,
                                          const uint32_t* delays, vmr_complex* row) {
    std::array<const vmr_complex*, kLines> leaving;
    std::array<vmr_complex*, kLines> entering;
    std::array<std::array<F4, kLines>, kLines> matrix;
    for (uint32_t i = 0; i < kLines; ++i) {
        // Read before the write moves the line on; afterwards the same count would reach a row one
        // slot newer.
        leaving[i] = kNetwork.written_ago(reverb->lines[i], delays[i]);
        entering[i] = kNetwork.row_to_write(reverb->lines[i]);
        for (uint32_t j = 0; j < kLines; ++j) matrix[i][j] = feedback[i][j];
    }

    for (uint32_t bin = 0; bin < kRowBins; bin += kLanes) {
        const auto at = [=](const vmr_complex* values) { return Complex4::load(values + bin); };
        const Complex4 input = at(row) * at(input_filter);
        input.store(row + bin);
        // All four are read first: a line that is used at its full length enters where it leaves.
        const std::array<Complex4, kLines> left = {at(leaving[0]), at(leaving[1]), at(leaving[2]), at(leaving[3])};
        for (uint32_t i = 0; i < kLines; ++i) {
            const auto& m = matrix[i];
            // Row i of the matrix weights what leaves the four lines to form what enters line i.
            // The line's gain then applies to the new input as well as to the feedback.
            const Complex4 fed_back = left[0] * m[0] + left[1] * m[1] + left[2] * m[2] + left[3] * m[3];
            (at(line_gains[i]) * (input + fed_back)).store(entering[i] + bin);
        }
    }
}

// After a process call, the row just written counts as 1 write ago, so a delay of 18 and an offset
// of 8 give the row from 9 slots before it. `tap_offset` has to be smaller than each delay. The
// taps point into the lines and are not copies, so later process calls overwrite them.
void TAV_GMX_PVT_hp_height_reverb_peek(const tav_gmx_pvt_hp_height_reverb* reverb, const uint32_t* delays,
                                       uint32_t tap_offset, const vmr_complex** taps) {
    for (uint32_t i = 0; i < kLines; ++i) taps[i] = kNetwork.written_ago(reverb->lines[i], delays[i] - tap_offset);
}
