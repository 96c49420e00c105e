// The built-in tunings. Every value is one that a blob can hold exactly.
#include "base/const_math.h"
#include "base/numbers.h"
#include "spatial/renderer/pan_vector.h"
#include "spatial/renderer/tables/head_model.h"
#include "spatial/renderer/tables/room.h"
#include "spatial/renderer/tuning.h"

using namespace tav;
using namespace tav::renderer;

namespace {

// Basis words are kept at an eighth of their value, which stretches the range of a 16-bit word to
// -8..8. A word of 6000 stands for 48000 / 32768 = 1.465.
constexpr int32_t kBasisExponent = 3;

// The room

template <size_t Bins, size_t Coefficients>
constexpr auto grouped(const int16_t (&rows)[Bins][Coefficients]) {
    // Bins past the table stay zero up to the full row, so whole vectors can be read. Bin 6 of
    // coefficient 1 out of 4 goes to (1 * 4 + 1) * 4 + 2 = 22.
    std::array<float, kRowBins * Coefficients> values{};
    for (size_t bin = 0; bin < Bins; ++bin) {
        for (size_t i = 0; i < Coefficients; ++i) values[grouped_index(bin, i, Coefficients)] = from_q15(rows[bin][i]);
    }
    return values;
}

// The alignment of the first array carries on to the others, since 80 floats per coefficient are
// 320 bytes, a multiple of 16. A member of another size in between could break that.
struct RoomArrays {
    alignas(16) std::array<float, kRowBins * kOutMixCoefficients> out_mix;
    std::array<float, kRowBins * kLineFilterCoefficients> line_filters;
    std::array<float, kRowBins * kLines> line_out_gains;
    std::array<uint32_t, kLines> line_delays;  // 33, 31, 23 and 11 ms, the longest first
};

// The delays count slots, and slots get shorter as the rate rises, so the same 33 ms are 17, 23
// and 25 slots.
constexpr RoomArrays kRoom32k = {
    grouped(kOutMix32k), grouped(kLineFilters32k), grouped(kLineGains32k), {17, 15, 11, 5}};
constexpr RoomArrays kRoom44k = {
    grouped(kOutMix44k), grouped(kLineFilters44k), grouped(kLineGains44k), {23, 21, 16, 7}};
constexpr RoomArrays kRoom48k = {
    grouped(kOutMix48k), grouped(kLineFilters48k), grouped(kLineGains48k), {25, 23, 17, 8}};

// One set for all three rates. The units are the sum of the delays, here 6.
constexpr std::array<uint32_t, 3> kAllpassDelays = {1, 2, 3};
constexpr std::array<float, 3> kAllpassGains = {0.75f, 0.75f, 0.75f};

// Keeps pointers into `arrays`, which must therefore have static lifetime. The main ring takes its
// length from the first delay, so the longest line has to stay first. There are no early taps:
// their arrays are null, and the early ring has a length of 1.
constexpr RoomTuning room(const RoomArrays& arrays, uint32_t out_tap_delay, uint32_t bins) {
    return {.num_ap_groups = kAllpassDelays.size(),
            .ap_delays = kAllpassDelays.data(),
            .ap_gains = kAllpassGains.data(),
            .num_ap_units = kAllpassDelays[0] + kAllpassDelays[1] + kAllpassDelays[2],
            .ap_mode = 0.0f,
            .out_mix = arrays.out_mix.data(),
            .main_len = arrays.line_delays[0],
            .line_delays = arrays.line_delays.data(),
            .out_tap_delay = out_tap_delay,
            .line_filters = arrays.line_filters.data(),
            .fb_matrix = kHadamardMatrix.data(),
            .line_out_gains = arrays.line_out_gains.data(),
            .early_len = 1,
            .num_early_taps = 0,
            .early_delays = nullptr,
            .early_gains = nullptr,
            .early_matrices = nullptr,
            .basis_exponent = kBasisExponent,
            .num_bands = bins};
}

// The head

// -1 for the pan terms that change their sign between left and right.
constexpr auto kMirrorSigns = const_math::tabulate<int32_t, kPanTerms>([](size_t term) {
    // The two directions differ in the sign of one coordinate, so a term comes out the same or
    // negated and the quotient is exactly 1 or -1. None of the coordinates is zero; a term that
    // vanished at this direction would make the division fail to compile.
    return pan_vector({0.48f, -0.6f, 0.64f})[term] / pan_vector({0.48f, 0.6f, 0.64f})[term];
});

struct Basis {
    alignas(16) std::array<float, 2 * kRowBins * kPanTerms> left;
    std::array<float, 2 * kRowBins * kPanTerms> right;
};

// The imaginary table may have fewer bins than the real one; from its end on the values stay zero,
// so those bins are real. The right ear has no table of its own: it is the left one with the
// mirror signs applied.
template <size_t ComplexBins>
constexpr Basis basis(const int16_t (&real)[kBins][kPanTerms], const int16_t (&imaginary)[ComplexBins][kPanTerms]) {
    Basis ears{};
    const auto set = [&](size_t bin, size_t term, size_t part, int32_t word) {
        const size_t index = grouped_index(bin, 2 * term + part, 2 * kPanTerms);
        ears.left[index] = from_q15(word << kBasisExponent);
        ears.right[index] = from_q15(kMirrorSigns[term] * word << kBasisExponent);
    };
    for (size_t term = 0; term < kPanTerms; ++term) {
        for (size_t bin = 0; bin < kBins; ++bin) set(bin, term, 0, real[bin][term]);
        for (size_t bin = 0; bin < ComplexBins; ++bin) set(bin, term, 1, imaginary[bin][term]);
    }
    return ears;
}

constexpr Basis kBasis32k = basis(kHeadReal32k, kHeadImaginary32k);
constexpr Basis kBasis44k = basis(kHeadReal44k, kHeadImaginary44k);
constexpr Basis kBasis48k = basis(kHeadReal48k, kHeadImaginary48k);

// With as many components as pan terms, the step from terms to components changes nothing, and the
// basis is weighted by the pan terms themselves. A smaller num_pcs would need a real matrix here.
constexpr auto kIdentity =
    const_math::tabulate<float, kPanTerms * kPanTerms>([](size_t i) { return i / kPanTerms == i % kPanTerms; });

// tools/design_head_model.py fits the basis around these two.
constexpr float kEarOffset = from_q15(2526);
constexpr std::array<int32_t, kPanTerms> kLeftDetour = {
    0, 0, -8880, 0,     0, 2874, 0,     0, 1318,   0, 13188, 0,   0,    -1772, -3178, 0,    0,    1096,
    0, 0, -6218, -3088, 0, 0,    -8540, 0, -13306, 0, 0,     154, 4178, 0,     0,     2662, -894, 0};

// The right ear's detour is the left one negated in every term.
constexpr auto kLeftPath = const_math::tabulate<float, kPanTerms>([](size_t i) { return from_q15(kLeftDetour[i]); });
constexpr auto kRightPath = const_math::tabulate<float, kPanTerms>([](size_t i) { return from_q15(-kLeftDetour[i]); });

// These walk along the bins' centre frequencies, in steps of 2 pi / 1024.
constexpr std::array<uint32_t, 20> kPhaseStepTypes = {1, 2, 1, 2, 1, 1, 0, 1, 1, 0, 1, 2, 1, 2, 1, 0, 1, 1, 0, 0};
// The unit, 2 pi / 1024 = 0.006136, is 201 / 32768 when rounded to a blob word. The steps are
// negative: size 8 gives -1608 / 32768 = -0.0491.
constexpr std::array<int32_t, 11> kPhaseStepSizes = {1, 2, 2, 1, 2, 1, 3, 4, 4, 2, 8};
constexpr auto kPhaseSteps =
    const_math::tabulate<float, kPhaseStepSizes.size()>([](size_t i) { return from_q15(-201 * kPhaseStepSizes[i]); });

// The arguments are in units of 1 / 32768 and may exceed one. In the groups below, the size times
// the delay scale is the distance of the wall: 18900 and 363696 give 0.577 * 11.1 = 6.4 m. The ear
// offset scale is close to the inverse of the delay scale, and the least distance is a tenth of
// the ear offset scale, so a change to one of them calls for the others.
constexpr tav_gmx_pvt_corvane_group_coefs cube(Bounds bounds, int32_t delay_scale, int32_t ear_offset_scale,
                                               int32_t size, int32_t min_distance) {
    return {bounds,         bounds,         bounds,         from_q15(delay_scale), from_q15(ear_offset_scale),
            from_q15(size), from_q15(size), from_q15(size), from_q15(min_distance)};
}

// The upper end stops one step short of 1, the largest value of a 16-bit word; -1 itself can be
// held.
constexpr Bounds kWholeRange = {-1.0f, from_q15(32767)};

// The front wall of the three binaural groups is 1.0, 6.4 and 2.2 m away.
constexpr std::array kDefaultGroupCoefs = {
    cube(kWholeRange, 32768, 32767, 32767, 3277),
    cube(kWholeRange, 56812, 18900, 18900, 1890),
    cube({from_q15(-18900), from_q15(18900)}, 363696, 2952, 18900, 295),
    cube(kWholeRange, 124604, 8617, 18900, 862),
};

// What depends on the rate comes in as arguments; the rest is shared by the three tunings. The
// tables are referred to, not copied, so `ears` must have static lifetime. The four ear and path
// values are the same offset, the one the basis was fitted around.
constexpr PcaTuning head(uint32_t rate, const Basis& ears, int32_t distance_gain_coef, uint32_t room_hold_slots) {
    return {.distance_scale = from_q15(32767),
            .distance_gain_coef = from_q15(distance_gain_coef),
            .pos_warp = 0,
            .room_hold_slots = room_hold_slots,
            .default_group_coefs = kDefaultGroupCoefs,
            .group_base = {0.25f, 0.25f, 0.0f, 0.0f, 0.0f, from_q15(13111), from_q15(13111), from_q15(13111)},
            .sh_to_pc_left = kIdentity.data(),
            .sh_to_pc_right = kIdentity.data(),
            .path_sh_left = kLeftPath.data(),
            .path_sh_right = kRightPath.data(),
            .pc_basis_left = ears.left.data(),
            .pc_basis_right = ears.right.data(),
            .reduced_form = 0,
            .phase_bins = kPhaseStepTypes.size(),
            .phase_step_types = kPhaseStepTypes.data(),
            .phase_steps = kPhaseSteps.data(),
            .matrix_exponent = 1,
            .pan_ear_offset = 0.0f,
            .delay_ear_offset = kEarOffset,
            .delay_path_scale = kEarOffset,
            .level_ear_offset = kEarOffset,
            .level_path_scale = kEarOffset,
            .basis_exponent = kBasisExponent,
            .num_pcs = kPanTerms,
            .sample_rate = rate,
            .near_is_anechoic = 1,
            .crossfeed_mode = 0,
            .head_tracking = 1};
}

}  // namespace

// The number of bands is the number of bins in the table of that rate. The tap delays of 5, 6 and
// 7 slots do not exceed the shortest line, which has 5, 7 and 8.
constinit const RoomTuning CORVANE_HPVIRT_TUNING_ROOM_COEF_SR32KHZ = room(kRoom32k, 5, std::size(kOutMix32k));
constinit const RoomTuning CORVANE_HPVIRT_TUNING_ROOM_COEF_SR44K1HZ = room(kRoom44k, 6, std::size(kOutMix44k));
constinit const RoomTuning CORVANE_HPVIRT_TUNING_ROOM_COEF_SR48KHZ = room(kRoom48k, 7, std::size(kOutMix48k));

// The room is held for 0.35 s.
constinit const PcaTuning CORVANE_HPVIRT_TUNING_PCA_COEF_SR32KHZ = head(32000, kBasis32k, 464, 175);
// The same time takes more slots at a higher rate: 242 here and 263 at 48 kHz, against 175 at 32
// kHz.
constinit const PcaTuning CORVANE_HPVIRT_TUNING_PCA_COEF_SR44K1HZ = head(44100, kBasis44k, 448, 242);
constinit const PcaTuning CORVANE_HPVIRT_TUNING_PCA_COEF_SR48KHZ = head(48000, kBasis48k, 432, 263);

// Returns the address of a constant with static lifetime, so the caller must not free it.
const RoomTuning* corvane_get_default_room_tuning_coef(uint32_t rate) {
    return &for_base_rate(rate, CORVANE_HPVIRT_TUNING_ROOM_COEF_SR32KHZ, CORVANE_HPVIRT_TUNING_ROOM_COEF_SR44K1HZ,
                          CORVANE_HPVIRT_TUNING_ROOM_COEF_SR48KHZ);
}

// Ask for the same rate as for the room: both tunings count time in slots, whose length depends on
// the rate.
const PcaTuning* corvane_get_default_pca_tuning_coef(uint32_t rate) {
    return &for_base_rate(rate, CORVANE_HPVIRT_TUNING_PCA_COEF_SR32KHZ, CORVANE_HPVIRT_TUNING_PCA_COEF_SR44K1HZ,
                          CORVANE_HPVIRT_TUNING_PCA_COEF_SR48KHZ);
}
