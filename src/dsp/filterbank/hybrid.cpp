/*
 * Splits each of three complex bands into narrower sub-bands and adds them up again. The analysis
 * keeps a line of past values per band; each call ages the lines, appends the new values, filters
 * every line and stores the results at places set by the mode and the reorder flag. Most filters
 * fold the line into a small inverse FFT, while mode 622 halves bands 1 and 2 with a direct sum.
 * The synthesis keeps no history and only sums, so it must be opened with the configuration of the
 * analysis to find the right places. Both objects live in memory that the caller supplies.
 */
#include "dsp/filterbank/hybrid.h"

#include <algorithm>

#include "base/arena.h"
#include "base/numbers.h"
#include "dsp/complex_math.h"
#include "dsp/primitives/vector.h"

using namespace tav;

// These are the taps at odd places of the line. The centre tap is 0.5, and split_in_two applies it
// separately.
constexpr std::array<float, 6> vmr_hyb_p2_6 = {0.0189948753f, -0.072931394f, 0.305966318f,
                                               0.305966318f,  -0.072931394f, 0.0189948753f};
constexpr std::array<float, kHybridTaps> vmr_hyb_p4_13 = {
    -0.00305151916f, 0.00794862304f, 0.0f,           -0.0431892388f, -0.125424489f,  0.212278068f,  0.25f,
    0.212278068f,    0.125424489f,   -0.0431892388f, 0.0f,           0.00794862304f, 0.00305151916f};
// The magnitudes are symmetric about the centre, the signs are not. Taps eight slots apart share
// an input of the transform, but the half-width shift puts them half a turn apart, so one of the
// two is negated: tap 4 is negative and tap 12 positive.
constexpr std::array<float, kHybridTaps> vmr_hyb_p8_13 = {
    -0.00746082934f, -0.0227042101f, -0.0454686582f, -0.0726611391f, -0.0988510847f, 0.117937103f,  0.125f,
    0.117937103f,    0.0988510847f,  0.0726611391f,  0.0454686582f,  0.0227042101f,  0.00746082934f};
// Entries 0 to 3 are the places of band 1 and entries 4 to 7 those of band 2. With kPlaces in
// place_by_frequency they fill 0 to 15 exactly once, and merge adds up the same groups.
constexpr std::array<int32_t, 8> vmr_hyb_reorder = {12, 5, 8, 10, 13, 14, 15, 11};

namespace {

constexpr vmr_hybrid_config kModeMask = 3;
constexpr uint32_t kHistoryLength = kHybridSplitBands * kHybridTaps;
// The middle of 13 taps is index 6, which is also the delay in slots.
constexpr uint32_t kCentreTap = kHybridDelaySlots;
constexpr size_t kObjectAlignment = 8;

constexpr float kCosEighthPi = 0.9238795f;
constexpr float kSinEighthPi = 0.38268343f;

// With the signs of the taps, these shift each sub-band up by half its width.
constexpr std::array<vmr_complex, 8> kRotations8 = {{{1, 0},
                                                     {kCosEighthPi, kSinEighthPi},
                                                     {-kRootHalf, -kRootHalf},
                                                     {-kSinEighthPi, -kCosEighthPi},
                                                     {0, -1},
                                                     {kSinEighthPi, -kCosEighthPi},
                                                     {kRootHalf, -kRootHalf},
                                                     {kCosEighthPi, -kSinEighthPi}}};
constexpr std::array<vmr_complex, 4> kRotations4 = {{{1, 0}, {kRootHalf, kRootHalf}, {0, -1}, {kRootHalf, -kRootHalf}}};

// Only the two mode bits are tested; other bits of the configuration never cause a refusal.
bool has_known_mode(vmr_hybrid_config config) { return (config & kModeMask) <= kHybridMode844; }

template <typename Object>
Object* lay_out_object(Arena& arena) {
    return arena.take<Object>(1, kObjectAlignment);
}

vmr_complex* lay_out_history(Arena& arena) { return arena.make<vmr_complex>(kHistoryLength, kRowAlignment); }

// Taps that lie `Count` slots apart share one input of the transform.
template <size_t Count>
void fold_line(vmr_complex* folded, const vmr_complex* line, const std::array<float, kHybridTaps>& taps,
               const std::array<vmr_complex, Count>& rotations) {
#pragma GCC unroll 8
    for (size_t i = 0; i < Count; ++i) {
        // Input i collects the taps whose index equals 6 - i modulo Count. For Count = 8, i = 1
        // takes tap 5 alone and i = 2 takes taps 4 and 12; for Count = 4, i = 2 takes 0, 4, 8 and
        // 12.
        const size_t oldest = (kCentreTap + Count - i) % Count;
        vmr_complex sum = line[oldest] * taps[oldest];
        for (size_t s = oldest + Count; s < kHybridTaps; s += Count) sum += line[s] * taps[s];
        folded[i] = sum * rotations[i];
    }
}

// `pair` must belong to a transform of Count points. The kernel is unscaled because the taps
// already hold the level: the sum of eight outputs is 8 * folded[0], and with the centre tap of
// 0.125 that is the band itself, six slots late.
template <size_t Count>
std::array<vmr_complex, Count> inverse_transform(std::array<vmr_complex, Count>& folded, const vmr_fft_pair* pair) {
    alignas(kRowAlignment) std::array<vmr_complex, Count> sub_bands;
    const vmr_fft_kernel fft = inverse_kernel(pair, Count, kUnscaledKernel);
    fft(sub_bands.data(), folded.data());
    return sub_bands;
}

// A half-band filter and its mirror share all their products. A steady input of 1 gives 0.5 +
// 0.504 in out[0] and nearly 0 in out[1], and the two always add up to the centre value line[6].
void split_in_two(vmr_complex* out, const vmr_complex* line) {
    vmr_complex odd_taps{};
    for (size_t i = 0; i < vmr_hyb_p2_6.size(); ++i) odd_taps += line[2 * i + 1] * vmr_hyb_p2_6[i];
    const vmr_complex centre = line[kCentreTap] * 0.5f;
    out[0] = centre + odd_taps;
    out[1] = centre - odd_taps;
}

// Sub-bands 6 and 7 lie just below 0 Hz; conjugated, they take their places beside their mirror images.
void place_by_frequency(vmr_complex* out, const std::array<vmr_complex, 8>& x) {
    constexpr std::array<uint8_t, 8> kPlaces = {0, 2, 4, 6, 7, 9, 3, 1};
    constexpr size_t kFirstNegative = 6;
    for (size_t k = 0; k < x.size(); ++k) out[kPlaces[k]] = k < kFirstNegative ? x[k] : conj(x[k]);
}

template <size_t First, size_t End>
vmr_complex sum_range(const vmr_complex* values) {
    vmr_complex sum{};
    for (size_t i = First; i < End; ++i) sum += values[i];
    return sum;
}

// Plain sums are enough because the off-centre taps cancel between the sub-bands of a band. Mode
// 622 is tested first and so ignores the reorder flag, just as the analysis does. With the flag,
// sub-bands 6 and 7 of band 0 arrive conjugated, hence the separate merge_band_0.
std::array<vmr_complex, kHybridSplitBands> merge(const vmr_hybrid_synthesis& synthesis, const vmr_complex* in) {
    if (synthesis.mode == kHybridMode622) return {sum_range<0, 6>(in), sum_range<6, 8>(in), sum_range<8, 10>(in)};
    if (!synthesis.reorder) return {sum_range<0, 8>(in), sum_range<8, 12>(in), sum_range<12, 16>(in)};
    return {merge_band_0(in), in[5] + in[8] + in[10] + in[12], in[11] + in[13] + in[14] + in[15]};
}

}  // namespace

void polyEight(vmr_complex* folded, const vmr_complex* line) { fold_line(folded, line, vmr_hyb_p8_13, kRotations8); }

// With `reorder`, `offset` has to be 8 or 12, since the table is indexed by the place less the 8
// sub-bands of band 0. Offset 12 and k = 3 read entry 7 and store to out[11].
void fourChannelFiltering(vmr_complex* out, uint32_t offset, const vmr_complex* line, const vmr_fft_pair* pair4,
                          uint32_t reorder) {
    alignas(kRowAlignment) std::array<vmr_complex, 4> folded;
    fold_line(folded.data(), line, vmr_hyb_p4_13, kRotations4);
    const auto sub_bands = inverse_transform(folded, pair4);
    for (size_t k = 0; k < sub_bands.size(); ++k) {
        const size_t place = offset + k;
        out[reorder ? vmr_hyb_reorder[place - kRotations8.size()] : place] = sub_bands[k];
    }
}

// Sizes come from the same layout functions that open uses, so a change to a layout reaches both.
void VMR_hybrid_analysisCL_query_mem(vmr_hybrid_config, uint32_t* data_bytes, uint32_t* scratch_bytes,
                                     uint32_t* object_bytes) {
    *data_bytes = bytes_for(lay_out_history);
    *scratch_bytes = 0;
    *object_bytes = bytes_for(lay_out_object<vmr_hybrid_analysis>);
}

vmr_hybrid_analysis* VMR_hybrid_analysisCL_open(vmr_hybrid_config config, void* data_memory, void*,
                                                void* object_memory) {
    if (!has_known_mode(config)) return nullptr;
    Arena data(data_memory);
    Arena object(object_memory);
    auto* analysis = lay_out_object<vmr_hybrid_analysis>(object);
    *analysis = {.mode = config & kModeMask,
                 .reorder = config & kHybridReorder,
                 .state = lay_out_history(data),
                 .pair4 = VMR_r4_cplx_inv_pair(4),
                 .pair8 = VMR_r4_cplx_inv_pair(8)};
    return analysis;
}

void VMR_hybrid_analysisCL_init(vmr_hybrid_analysis* analysis) {
    std::fill_n(analysis->state, kHistoryLength, vmr_complex{});
}

void VMR_CLhybrid_analysisCL(vmr_hybrid_analysis* analysis, vmr_complex* out, const vmr_complex* in) {
    const auto line = [&](uint32_t band) { return analysis->state + band * kHybridTaps; };

    // One move ages all three lines; what spills from a line into the one before it is overwritten at once.
    std::copy_n(analysis->state + 1, kHistoryLength - 1, analysis->state);
    // The newest value goes to index 12 and moves down one place per call, reaching the centre tap
    // after six more calls.
    for (uint32_t band = 0; band < kHybridSplitBands; ++band) line(band)[kHybridTaps - 1] = in[band];

    alignas(kRowAlignment) std::array<vmr_complex, 8> folded;
    polyEight(folded.data(), line(0));
    const auto x = inverse_transform(folded, analysis->pair8);

    if (analysis->mode == kHybridMode622) {
        // Sub-bands 2 and 5, like 3 and 4, lie at opposite frequencies. Adding them leaves six
        // outputs for band 0 and ten in all.
        std::ranges::copy(std::array{x[0], x[1], x[2] + x[5], x[3] + x[4], x[6], x[7]}, out);
        split_in_two(out + 6, line(1));
        split_in_two(out + 8, line(2));
        return;
    }
    if (analysis->reorder) {
        place_by_frequency(out, x);
    } else {
        std::ranges::copy(x, out);
    }
    fourChannelFiltering(out, 8, line(1), analysis->pair4, analysis->reorder);
    fourChannelFiltering(out, 12, line(2), analysis->pair4, analysis->reorder);
}

int32_t VMR_hybrid_analysisCL_get_delay(const vmr_hybrid_analysis*) { return kHybridDelaySlots; }

int32_t VMR_hybrid_analysisCL_get_scale(const vmr_hybrid_analysis* analysis) {
    // The history is handled as 2 * kHistoryLength separate reals, the range that shl covers too.
    return static_cast<int32_t>(vmr_vec_UnormLU_flex(as_floats(analysis->state), 2 * kHistoryLength));
}

void VMR_hybrid_analysisCL_shl(vmr_hybrid_analysis* analysis, int32_t shift) {
    vmr_vec_LshlLIU_inplace_flex(as_floats(analysis->state), shift, 2 * kHistoryLength);
}

void VMR_hybrid_analysisCL_close(vmr_hybrid_analysis*) {}

void VMR_hybrid_synthesisCL_query_mem(vmr_hybrid_config, uint32_t* data_bytes, uint32_t* scratch_bytes,
                                      uint32_t* object_bytes) {
    *data_bytes = 0;
    *scratch_bytes = 0;
    *object_bytes = bytes_for(lay_out_object<vmr_hybrid_synthesis>);
}

vmr_hybrid_synthesis* VMR_hybrid_synthesisCL_open(vmr_hybrid_config config, void*, void*, void* object_memory) {
    if (!has_known_mode(config)) return nullptr;
    Arena object(object_memory);
    auto* synthesis = lay_out_object<vmr_hybrid_synthesis>(object);
    *synthesis = {.mode = config & kModeMask, .reorder = config & kHybridReorder};
    return synthesis;
}

void VMR_hybrid_synthesisCL_init(vmr_hybrid_synthesis*) {}

void VMR_CLhybrid_synthesisCL(const vmr_hybrid_synthesis* synthesis, vmr_complex* out, const vmr_complex* in) {
    // merge returns by value, so all of `in` has been read before the first write to `out`.
    std::ranges::copy(merge(*synthesis, in), out);
}

// The sums use the current slot alone, so the whole delay of the pair comes from the analysis.
int32_t VMR_hybrid_synthesisCL_get_delay(const vmr_hybrid_synthesis*) { return 0; }

void VMR_hybrid_synthesisCL_close(vmr_hybrid_synthesis*) {}
