#include "spatial/downmixer.h"

#include <algorithm>
#include <array>

#include "base/arena.h"
#include "base/numbers.h"
#include "dsp/complex_math.h"
#include "signal/layout.h"

namespace tav {
namespace {

// Pairs of channels go by their left row. What the upper three hold depends on the layout.
constexpr uint8_t kFront = kLeft;
constexpr uint8_t kSurround = kLeftSurround;
constexpr uint8_t kPair6 = 6;
constexpr uint8_t kPair8 = 8;
constexpr uint8_t kPair10 = 10;
constexpr uint8_t kSpare = kMaxChannels;  // in scratch

using SlotRows = std::array<vmr_complex*, kMaxChannels + 2>;

// Written for the left side; the right side is its mirror image, so an odd row means the opposite side.
struct Term {
    uint8_t row = 0;
    float gain = 0;
};

// pair = scale * (sum of the terms). A step without terms silences its pair.
struct Step {
    uint8_t pair = 0;
    std::array<Term, 3> terms{};
    float scale = 0;  // 0 in the unused steps of a fold
};

constexpr Step mix(uint8_t pair, Term a, Term b = {}, Term c = {}) { return {pair, {a, b, c}, 1}; }
constexpr Step add(uint8_t pair, uint8_t from, float gain = 1) { return mix(pair, {pair, 1}, {from, gain}); }
constexpr Step move(uint8_t pair, uint8_t from, float gain = 1) { return mix(pair, {from, gain}); }
constexpr Step merge(uint8_t pair, uint8_t a, uint8_t b, float scale) { return {pair, {{{a, 1}, {b, 1}}}, scale}; }
constexpr Step silence(uint8_t pair) { return mix(pair, {}); }

// Each step reads what the steps before it left.
using Steps = std::array<Step, 3>;

struct Fold {
    tav_gmx_process_format from;
    tav_gmx_process_format to;
    Steps plain;
    Steps matrixed = plain;
};

constexpr float kTopIntoSurround = 0.9173f;

constexpr Step kAddRears = add(kSurround, kPair6);
constexpr Step kMatrixRears = mix(kSurround, {kSurround, 1}, {kPair6, 0.87f}, {kPair6 + 1, 0.5f});

constexpr Fold kFourHeightsTo5_1 = {k5_1_4,
                                    k5_1,
                                    {add(kFront, kPair6, kRootHalf), merge(kSurround, kSurround, kPair8, kRootHalf)},
                                    {add(kFront, kPair6, kRootHalf), add(kSurround, kPair8, kRootHalf)}};

// Stereo and mono are reached through 5.1. It is deliberate that only some matrixed folds cross the rears.
constexpr Fold kFolds[] = {
    {k7_1_4, k7_1_2, {merge(kPair8, kPair8, kPair10, kRootHalf)}},
    {k7_1_4,
     k5_1_4,
     {kAddRears, move(kPair6, kPair8), move(kPair8, kPair10)},
     {kMatrixRears, move(kPair6, kPair8), move(kPair8, kPair10)}},
    {k7_1_4, k7_1, {add(kFront, kPair8, kRootHalf), add(kPair6, kPair10, kRootHalf)}},
    {k7_1_4,
     k5_1_2,
     {kAddRears, merge(kPair6, kPair8, kPair10, kRootHalf)},
     {kMatrixRears, merge(kPair6, kPair8, kPair10, kRootHalf)}},
    {k7_1_4,
     k5_1,
     {kAddRears, add(kFront, kPair8, kRootHalf), merge(kSurround, kSurround, kPair10, kRootHalf)},
     {kAddRears, add(kFront, kPair8, kRootHalf), add(kSurround, kPair10, kRootHalf)}},

    {k5_1_4, k7_1_2, {merge(kPair8, kPair6, kPair8, kRootHalf), move(kPair6, kSurround), silence(kSurround)}},
    {k5_1_4,
     k7_1,
     {add(kFront, kPair6, kRootHalf), mix(kPair6, {kSurround, 1}, {kPair8, kRootHalf}), silence(kSurround)}},
    {k5_1_4, k5_1_2, {merge(kPair6, kPair6, kPair8, kRootHalf)}},
    kFourHeightsTo5_1,

    {k7_1_2, k5_1_4, {kAddRears, move(kPair6, kPair8, kRootHalf), move(kPair8, kPair6)}},
    {k7_1_2,
     k7_1,
     {mix(kSurround, {kSurround, 0.9306f}, {kPair8, kTopIntoSurround}), move(kPair6, kPair6, kTopIntoSurround)}},
    {k7_1_2, k5_1_2, {kAddRears, move(kPair6, kPair8)}},
    {k7_1_2,
     k5_1,
     {kAddRears, merge(kSurround, kSurround, kPair8, kTopIntoSurround)},
     {kAddRears, add(kSurround, kPair8, kRootHalf)}},

    {k5_1_2, k7_1, {move(kSpare, kPair6), move(kPair6, kSurround), move(kSurround, kSpare, kRootHalf)}},
    {k5_1_2, k5_1, {merge(kSurround, kSurround, kPair6, kTopIntoSurround)}, {add(kSurround, kPair6, kRootHalf)}},

    {k7_1, k5_1, {kAddRears}, {kMatrixRears}},
};

// The weights with which a 5.1 set joins its front pair.
struct StereoWeights {
    float centre;
    float lfe;
    float surround;
    float cross_surround;
};

// 5.1.2 takes these in place of the caller's gains, after its top pair has joined the surrounds at full level.
constexpr StereoWeights kPlainFrom5_1_2 = {kRootHalf, 0, 0.7718f, 0};
constexpr StereoWeights kMatrixedFrom5_1_2 = {kRootHalf, 0, 0.798051f, 0.45865f};

struct Route {
    Steps steps{};
    bool to_stereo = false;
    StereoWeights weights{};
    bool to_mono = false;
};

constexpr tav_gmx_process_format kUnknownLayout = 0;

// Only 8 and 10 channels need the height count to tell their layout.
tav_gmx_process_format layout_of(uint32_t channels, uint32_t heights) {
    const bool is_ambiguous = channels == 8 || channels == 10;
    for (const tav_gmx_process_format format : kAllFormats) {
        if (channel_count(format) == channels && (!is_ambiguous || height_count(format) == heights)) return format;
    }
    return kUnknownLayout;
}

Steps steps_between(tav_gmx_process_format from, tav_gmx_process_format to, bool is_matrixed) {
    for (const Fold& fold : kFolds) {
        if (fold.from == from && fold.to == to) return is_matrixed ? fold.matrixed : fold.plain;
    }
    return {};
}

Route find_route(tav_gmx_process_format from, tav_gmx_process_format to, bool is_matrixed,
                 const StereoWeights& weights) {
    const bool to_mono = to == kMono;
    if (from == kUnknownLayout || from == to || from == kMono) return {};
    if (to != kStereo && !to_mono) return {.steps = steps_between(from, to, is_matrixed)};
    if (from == kStereo) return {.to_mono = true};
    if (from != k5_1_2) return {steps_between(from, k5_1, is_matrixed), true, weights, to_mono};
    if (to_mono && is_matrixed) return {steps_between(from, k5_1, false), true, weights, true};
    return {{add(kSurround, kPair6)}, true, is_matrixed ? kMatrixedFrom5_1_2 : kPlainFrom5_1_2, to_mono};
}

// A weighted sum of rows, which may be written over one of them.
class RowSum {
public:
    RowSum& add(const vmr_complex* row, float gain) {
        if (gain != 0) {
            rows_[count_] = as_floats(row);
            gains_[count_++] = gain;
        }
        return *this;
    }

    void write(vmr_complex* to, uint32_t bins, float scale = 1) const {
        switch (count_) {
            case 0:
                std::fill_n(to, bins, vmr_complex{});
                break;
            case 1:
                write_terms<1>(to, bins, scale);
                break;
            case 2:
                write_terms<2>(to, bins, scale);
                break;
            case 3:
                write_terms<3>(to, bins, scale);
                break;
            case 4:
                write_terms<4>(to, bins, scale);
                break;
            default:
                write_terms<kMaxTerms>(to, bins, scale);
        }
    }

private:
    static constexpr uint32_t kMaxTerms = 5;

    template <uint32_t Count>
    void write_terms(vmr_complex* to_row, uint32_t bins, float scale) const {
        float* to = as_floats(to_row);
        const uint32_t length = 2 * bins;
        const auto rows = rows_;
        const auto gains = gains_;
        const auto sum_of = [&](auto read) {
            auto sum = read(rows[0]) * gains[0];
            for (uint32_t term = 1; term < Count; ++term) sum += read(rows[term]) * gains[term];
            return sum * scale;
        };
        uint32_t i = 0;
        for (; i + kLanes <= length; i += kLanes) {
            sum_of([i](const float* row) { return F4::load(row + i); }).store(to + i);
        }
        for (; i < length; ++i) to[i] = sum_of([i](const float* row) { return row[i]; });
    }

    std::array<const float*, kMaxTerms> rows_{};
    std::array<float, kMaxTerms> gains_{};
    uint32_t count_ = 0;
};

void run_steps(const Steps& steps, const SlotRows& rows, uint32_t bins) {
    for (const Step& step : steps) {
        if (step.scale == 0) return;
        for (const uint32_t side : {kLeft, kRight}) {
            RowSum sum;
            for (const Term& term : step.terms) sum.add(rows[term.row ^ side], term.gain);
            sum.write(rows[step.pair + side], bins, step.scale);
        }
    }
}

void fold_to_stereo(const StereoWeights& weights, bool is_matrixed, const SlotRows& rows, uint32_t bins) {
    const float cross = is_matrixed ? weights.cross_surround : 0;
    const float left_polarity = is_matrixed ? -1 : 1;
    const auto write_side = [&](uint32_t front, float from_left_surround, float from_right_surround) {
        RowSum()
            .add(rows[kCentre], weights.centre)
            .add(rows[kLfe], weights.lfe)
            .add(rows[kLeftSurround], from_left_surround)
            .add(rows[kRightSurround], from_right_surround)
            .add(rows[front], 1)
            .write(rows[front], bins);
    };
    write_side(kLeft, left_polarity * weights.surround, -cross);
    write_side(kRight, cross, weights.surround);
}

std::array<vmr_complex*, 2> lay_out_spare_pair(Arena& arena, uint32_t bins) {
    return {arena.take<vmr_complex>(bins, kRowAlignment), arena.take<vmr_complex>(bins, kRowAlignment)};
}

}  // namespace
}  // namespace tav

using namespace tav;

uint32_t TAV_GMX_PVT_simple_downmixer_query_scratch(uint32_t bins) { return bytes_for(lay_out_spare_pair, bins); }

void TAV_GMX_PVT_simple_downmixer_process(clvec_buffer* buffer, uint32_t out_channels, float center_gain,
                                          float surround_gain, float cross_surround_gain, float lfe_gain,
                                          int32_t downmix_type, uint32_t in_heights, uint32_t out_heights,
                                          void* scratch) {
    const bool is_matrixed = downmix_type == kMatrixedDownmix;
    const tav_gmx_process_format from = layout_of(buffer->channels, in_heights);
    const Route route = find_route(from, layout_of(out_channels, out_heights), is_matrixed,
                                   {2 * center_gain, 2 * lfe_gain, 2 * surround_gain, 2 * cross_surround_gain});
    const uint32_t bins = buffer->bins;

    SlotRows rows{};
    Arena arena(scratch);
    std::ranges::copy(lay_out_spare_pair(arena, bins), rows.begin() + kSpare);
    for (uint32_t slot = 0; slot < buffer->slots; ++slot) {
        for (uint32_t channel = 0; channel < channel_count(from); ++channel) {
            rows[channel] = buffer->data[channel][slot];
        }
        run_steps(route.steps, rows, bins);
        if (route.to_stereo) fold_to_stereo(route.weights, is_matrixed, rows, bins);
        if (route.to_mono) RowSum().add(rows[kLeft], 1).add(rows[kRight], 1).write(rows[kLeft], bins, kRootHalf);
    }
    buffer->channels = out_channels;
}

void simple_downmixer_X14toX1(vmr_complex* left, vmr_complex* right, vmr_complex* left_surround,
                              vmr_complex* right_surround, vmr_complex* left_top_front, vmr_complex* right_top_front,
                              vmr_complex* left_top_rear, vmr_complex* right_top_rear, int32_t downmix_type,
                              uint32_t bins) {
    run_steps(downmix_type == kMatrixedDownmix ? kFourHeightsTo5_1.matrixed : kFourHeightsTo5_1.plain,
              {left, right, nullptr, nullptr, left_surround, right_surround, left_top_front, right_top_front,
               left_top_rear, right_top_rear},
              bins);
}

void simple_downmixer_51to71(vmr_complex* left_surround, vmr_complex* right_surround, vmr_complex* left_rear,
                             vmr_complex* right_rear, uint32_t bins) {
    run_steps({move(kPair6, kSurround), silence(kSurround)},
              {nullptr, nullptr, nullptr, nullptr, left_surround, right_surround, left_rear, right_rear}, bins);
}
