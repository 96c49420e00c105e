/*
 * Computes the constant tables of the QMF banks at compile time: prototypes for analysis and
 * synthesis, and twiddles for the filters and the modulation. The prototypes of a design derive
 * from one window, which keeps the two directions matched. The twiddles are runs of evenly spaced
 * phases that differ in amplitude, first angle and step. Signs and scaling are built in here, and
 * the filters depend on them.
 */
#include "dsp_aux/qmf/qmf_tables.h"

#include <algorithm>

#include "base/arena.h"
#include "dsp/filterbank/table_layout.h"
#include "dsp/filterbank/tables/prototypes.h"
#include "dsp_aux/qmf/tables/windows.h"

using namespace tav;
using namespace tav::qmf;

namespace {

// `h` is the window delayed by one tap. The sign changes every second slot.
template <uint32_t Order, uint32_t Bands>
constexpr Prototype<Order, Bands> analysis_prototype(const Prototype<Order, Bands>& h) {
    // Entry i takes h[i + 1], which undoes the delay, and the last entry becomes zero. By slot,
    // the signs are + + - - + + - - + + for order 5 and - + + - - + + - for order 4, where the
    // analysis filter negates the even slots to match.
    return const_math::tabulate<float, 2 * Order * Bands>([&](size_t i) {
        const size_t slot = i / Bands;
        const bool is_negative = Order == 5 ? slot / 2 % 2 == 1 : (slot + 1) / 2 % 2 == 0;
        const float tap = i + 1 < h.size() ? h[i + 1] : 0.0f;
        return is_negative ? -tap : tap;
    });
}

// Works on its own copy, so the analysis table stays as it is. Both sign patterns read the same
// from either end, so the reversed table has the same slot signs.
template <size_t Length>
constexpr std::array<float, Length> reversed(std::array<float, Length> table) {
    std::ranges::reverse(table);
    return table;
}

// Transposes the window: a row holds the 2 * Order taps of one phase, which lie M apart in `h`.
// For order 5 and 64 bands, entry 13 is row 1, tap 3, or h[3 * 64 + 1] = h[193]. Signs and delay
// stay those of the window.
template <uint32_t Order, uint32_t Bands>
constexpr CompactPrototype<Order, Bands> compact_prototype(const Prototype<Order, Bands>& h) {
    constexpr size_t kRowLength = 2 * Order;
    return const_math::tabulate<float, std::tuple_size_v<CompactPrototype<Order, Bands>>>(
        [&](size_t i) { return h[i % kRowLength * Bands + i / kRowLength]; });
}

// amplitude * exp(j 2 pi (first_turns + n step_turns))
template <uint32_t Count>
constexpr Twiddles<Count> phasors(double amplitude, double first_turns, double step_turns) {
    return alternate_groups<Count>(
        [&](double n) { return amplitude * const_math::sin_turns(first_turns + n * step_turns); },
        [&](double n) { return amplitude * const_math::cos_turns(first_turns + n * step_turns); });
}

// The phases cover a quarter turn: with 64 bands, band 32 stands at 1/8 turn. The amplitude is one
// half at unit gain.
template <uint32_t Bands>
constexpr Twiddles<Bands> synthesis_twiddles(double gain = 1) {
    return phasors<Bands>(gain / 2, 0, 0.25 / Bands);
}

// The inverse modulation multiplies by M, and the factor 1 / M here makes up for that. With 64
// bands the amplitude is 1/128.
template <uint32_t Bands>
constexpr Twiddles<Bands> analysis_twiddles() {
    return synthesis_twiddles<Bands>(1.0 / Bands);
}

// The step shrinks as M grows: 7/256 turn for 8 bands, 1/256 for 32 and zero for 64, where each
// factor would be 1. That is why no table for 64 is defined below.
template <uint32_t Bands>
constexpr Twiddles<Bands> per_band_twiddles() {
    const double step_turns = (64.0 / Bands - 1) / 256;
    return phasors<Bands>(1, step_turns / 2, step_turns);
}

// Holds the lower half of the bands only. Band n has the angle -(n + 1/2) / (4 M) turns and a
// negative amplitude; the modulation gets band M - 1 - n from the same entry as -j conj(w), which
// continues the run exactly.
template <uint32_t Bands>
constexpr Twiddles<Bands / 2> half_band_twiddles() {
    const double step_turns = -0.25 / Bands;
    return phasors<Bands / 2>(-1, step_turns / 2, step_turns);
}

}  // namespace

#define TAV_DEFINE_DESIGN(design, window, order, bands)                                                \
    alignas(kRowAlignment) constexpr Prototype<order, bands> vmr_qmf_filter_coeff_##design##_vec_ana = \
        analysis_prototype<order, bands>(prototypes::window);                                          \
    alignas(kRowAlignment) constexpr Prototype<order, bands> vmr_qmf_filter_coeff_##design##_vec_syn = \
        reversed(vmr_qmf_filter_coeff_##design##_vec_ana);                                             \
    constexpr CompactPrototype<order, bands> vmr_qmf_filter_coeff_##design =                           \
        compact_prototype<order, bands>(prototypes::window);
TAV_QMF_DESIGNS(TAV_DEFINE_DESIGN)

alignas(kRowAlignment) constexpr Twiddles<8> vmr_cos_8_full = synthesis_twiddles<8>();
alignas(kRowAlignment) constexpr Twiddles<16> vmr_cos_16_full = synthesis_twiddles<16>();
alignas(kRowAlignment) constexpr Twiddles<32> vmr_cos_32_full = synthesis_twiddles<32>();
alignas(kRowAlignment) constexpr Twiddles<48> vmr_cos_48_full = synthesis_twiddles<48>();
alignas(kRowAlignment) constexpr Twiddles<64> vmr_cos_64_full = synthesis_twiddles<64>();

alignas(kRowAlignment) constexpr Twiddles<8> vmr_cos_8_full_scl = analysis_twiddles<8>();
alignas(kRowAlignment) constexpr Twiddles<16> vmr_cos_16_full_scl = analysis_twiddles<16>();
alignas(kRowAlignment) constexpr Twiddles<32> vmr_cos_32_full_scl = analysis_twiddles<32>();
alignas(kRowAlignment) constexpr Twiddles<48> vmr_cos_48_full_scl = analysis_twiddles<48>();
alignas(kRowAlignment) constexpr Twiddles<64> vmr_cos_64_full_scl = analysis_twiddles<64>();

alignas(kRowAlignment) constexpr Twiddles<8> vmr_cos_8_ast_mini_twiddle = per_band_twiddles<8>();
alignas(kRowAlignment) constexpr Twiddles<16> vmr_cos_16_ast_mini_twiddle = per_band_twiddles<16>();
alignas(kRowAlignment) constexpr Twiddles<32> vmr_cos_32_ast_mini_twiddle = per_band_twiddles<32>();
alignas(kRowAlignment) constexpr Twiddles<48> vmr_cos_48_ast_mini_twiddle = per_band_twiddles<48>();

// The number in the name is the band count, twice the number of factors stored.
alignas(kRowAlignment) constexpr Twiddles<16> vmr_cos_32_full_twiddle = half_band_twiddles<32>();
alignas(kRowAlignment) constexpr Twiddles<32> vmr_cos_64_full_twiddle = half_band_twiddles<64>();
