/*
 * Builds constant records for the height virtualizer at each of the three base rates. A tuning
 * gathers one rate's tables and picks row pointers out of them, and the records then point into
 * that tuning. The four records of a rate share its room and differ only in their head rows. Their
 * order has to match the indices that layout_family returns.
 */
#include "spatial/height/coefs.h"

#include <initializer_list>

#include "base/const_math.h"
#include "dsp/complex_math.h"
#include "signal/bands.h"
#include "spatial/height/reverb.h"
#include "spatial/height/tables/gains.h"

namespace tav::height {
namespace {

// In the order of the generated tables.
enum class Pair : uint32_t { kFront, kSide, kSurround, kTop, kTopFront, kTopRear };
enum TapRow : uint32_t { kOmniTap, kFrontTap, kLeftTap, kUpTap, kRightTap };

// The largest family takes one row for the centre and two for each of five pairs, 11 in all.
constexpr uint32_t kMostHeadRows = kMaxChannels - 1;
using HeadRows = std::array<const vmr_complex*, kMostHeadRows>;

// Orthogonal, so that the line gains alone set the decay.
constexpr float kFeedback[kLines][kLines] = {{-0.15244f, -0.100363f, 0.298118f, 0.936918f},
                                             {-0.905755f, 0.211055f, -0.367428f, -0.00785f},
                                             {0.016285f, 0.882218f, 0.467714f, -0.051669f},
                                             {-0.395102f, -0.408748f, 0.74657f, -0.345621f}};
constexpr std::array<const float*, kLines> kFeedbackRows = {kFeedback[0], kFeedback[1], kFeedback[2], kFeedback[3]};

// Pair p of the table has rows 2p + 1 and 2p + 2, after the centre in row 0. The first family,
// with pairs 0, 2 and 3, thus gets rows 0, 1, 2, 5, 6, 7 and 8. Entries left over stay null.
constexpr HeadRows head_rows(const vmr_complex (*table)[kRowBins], std::initializer_list<Pair> pairs) {
    HeadRows rows = {table[0]};
    uint32_t next = 1;
    for (const Pair pair : pairs) {
        rows[next++] = table[2 * static_cast<uint32_t>(pair) + 1];
        rows[next++] = table[2 * static_cast<uint32_t>(pair) + 2];
    }
    return rows;
}

// 3 dB down, and early by a part of a slot.
constexpr std::array<vmr_complex, kRowBins> input_filter(double advance_samples) {
    constexpr double kGain = 0.70710677;
    std::array<vmr_complex, kRowBins> filter{};
    // Stops before the spare bins, which keep the zeros of the initialization.
    for (uint32_t bin = 0; bin < kBins; ++bin) {
        const double turns = bin_centre(bin) * advance_samples;
        filter[bin] = polar_turns(kGain, turns);
    }
    return filter;
}

// Everything that the records of one rate point to.
struct Tuning {
    const vmr_complex (*head)[kRowBins];
    const vmr_complex (*lines)[kRowBins];
    const float (*taps)[kRowBins];
    const uint32_t* delays;
    uint32_t tap_offset;
    float diffuser_coefficient;
    std::array<vmr_complex, kRowBins> input;

    // The initializers from here on read `head`, `lines` and `taps`, so those have to be declared
    // first.
    std::array<HeadRows, 4> families = {
        head_rows(head, {Pair::kFront, Pair::kSurround, Pair::kTop}),
        head_rows(head, {Pair::kFront, Pair::kSide, Pair::kSurround, Pair::kTop}),
        head_rows(head, {Pair::kFront, Pair::kSurround, Pair::kTopFront, Pair::kTopRear}),
        head_rows(head, {Pair::kFront, Pair::kSide, Pair::kSurround, Pair::kTopFront, Pair::kTopRear})};
    std::array<const vmr_complex*, kLines> line_gains = {lines[0], lines[1], lines[2], lines[3]};
    std::array<const float*, kLines> left_taps = {taps[kOmniTap], taps[kFrontTap], taps[kLeftTap], taps[kUpTap]};
    std::array<const float*, kLines> right_taps = {taps[kOmniTap], taps[kFrontTap], taps[kRightTap], taps[kUpTap]};
};

// The diffuser coefficients are proportional to the rate: 0.6 * 32 / 48 gives 0.4. The tap offsets
// are too, but cut to whole slots: 8 * 32 / 48 is 5.33 and becomes 5.
constexpr Tuning k32k = {kHead32k, kLineGains32k, kTapGains32k, kDelays32k, 5, 0.4f, input_filter(64.0 / 3)};
constexpr Tuning k44k = {kHead44k, kLineGains44k, kTapGains44k, kDelays44k, 7, 0.55125f, input_filter(5.2)};
constexpr Tuning k48k = {kHead48k, kLineGains48k, kTapGains48k, kDelays48k, 8, 0.6f, input_filter(0)};

// A variable, not a temporary, because the records keep its address. The ears differ only in the
// tap of the third line.
template <const Tuning& kTuning>
constexpr std::array<const float* const*, 2> kEarTaps = {kTuning.left_taps.data(), kTuning.right_taps.data()};

// The tuning comes by reference and needs static storage: the records keep pointers into its
// arrays, which would dangle if it were a copy.
template <const Tuning& kTuning>
constexpr LayoutCoefs layout_coefs() {
    return const_math::tabulate<tav_gmx_pvt_hp_height_coefs, kTuning.families.size()>([](size_t family) {
        return tav_gmx_pvt_hp_height_coefs{.hrtf_rows = kTuning.families[family].data(),
                                           .tap_gains = kEarTaps<kTuning>.data(),
                                           .line_gains = kTuning.line_gains.data(),
                                           .feedback = kFeedbackRows.data(),
                                           .input_filter = kTuning.input.data(),
                                           .delays = kTuning.delays,
                                           .tap_offset = kTuning.tap_offset,
                                           .diffuser_coefficient = kTuning.diffuser_coefficient};
    });
}

}  // namespace

constexpr LayoutCoefs kCoefs32k = layout_coefs<k32k>();
constexpr LayoutCoefs kCoefs44k = layout_coefs<k44k>();
constexpr LayoutCoefs kCoefs48k = layout_coefs<k48k>();

}  // namespace tav::height
