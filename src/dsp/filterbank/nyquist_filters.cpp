/*
 * Splits three bands of each channel into sub-bands with short complex filters, four slots at a
 * time, and sums them back. An analysis call appends new slots to the channel's delay lines,
 * filters and transforms each band, writes the reordered bins and only then shifts the history.
 * The single-slot and four-slot entries share this path and differ in how many slots they keep.
 * Memory comes from the caller: the size query and the initialisation run the same layout, and the
 * tap count given to them must match that of the config used later.
 */
#include "dsp/filterbank/nyquist_filters.h"

#include <algorithm>

#include "dsp/complex_math.h"
#include "dsp/fft/power_of_two.h"
#include "dsp/filterbank/bank_memory.h"

using namespace tav;

// Tap 6, the one at the delay, is 1/8, and no other tap falls on its transform input, as 6 + 8
// lies past the end. A plain sum of the eight sub-bands therefore leaves just the slot six back.
constexpr std::array<vmr_complex, kHybridTaps> TAV_GMX_PVT_NYQUIST_FILTERS_844_STANDARD_FILT8 = {
    {{-0.005275603f, 0.005275603f},
     {-0.008688524f, 0.020975955f},
     {0.0f, 0.04546866f},
     {0.027806215f, 0.06713014f},
     {0.06989827f, 0.06989827f},
     {0.108959675f, 0.045132577f},
     {0.125f, 0.0f},
     {0.108959675f, -0.045132577f},
     {0.06989827f, -0.06989827f},
     {0.027806215f, -0.06713014f},
     {0.0f, -0.04546866f},
     {-0.008688524f, -0.020975955f},
     {-0.005275603f, -0.005275603f}}};

// Taps 2 and 10 lie four away from the centre tap 6 and share its transform input, so they must
// stay zero for the four sub-bands to sum to a pure delay.
constexpr std::array<vmr_complex, kHybridTaps> TAV_GMX_PVT_NYQUIST_FILTERS_844_STANDARD_FILT4 = {
    {{0.0f, 0.003051519f},
     {0.005620525f, 0.005620525f},
     {0.0f, 0.0f},
     {-0.030539405f, 0.030539405f},
     {0.0f, 0.12542449f},
     {0.15010326f, 0.15010326f},
     {0.25f, 0.0f},
     {0.15010326f, -0.15010326f},
     {0.0f, -0.12542449f},
     {-0.030539405f, -0.030539405f},
     {0.0f, 0.0f},
     {0.005620525f, -0.005620525f},
     {0.0f, -0.003051519f}}};

constexpr std::array<vmr_complex, kLowLatencySplitTaps> TAV_GMX_PVT_NYQUIST_FILTERS_844_LOW_LATENCY_FILT8 = {
    {{-0.009597529f, 0.003975425f},
     {-0.020460552f, 0.020460552f},
     {-0.020470992f, 0.049421337f},
     {0.0f, 0.07898229f},
     {0.03811863f, 0.09202651f},
     {0.07949358f, 0.07949358f},
     {0.11050236f, 0.04577158f},
     {0.125f, 0.0f},
     {0.1103878f, -0.045724127f},
     {0.036780123f, -0.036780123f},
     {0.029541636f, -0.07131982f}}};

// Tap 3 is zero because it folds onto the same input as the peak at tap 7.
constexpr std::array<vmr_complex, kLowLatencySplitTaps> TAV_GMX_PVT_NYQUIST_FILTERS_844_LOW_LATENCY_FILT4 = {
    {{-0.008693768f, 0.008693762f},
     {0.0f, 0.02671697f},
     {0.021022592f, 0.0210226f},
     {0.0f, 0.0f},
     {-0.050622117f, 0.050622117f},
     {0.0f, 0.1641103f},
     {0.1647235f, 0.1647235f},
     {0.25f, 0.0f},
     {0.16472511f, -0.16472511f},
     {0.0f, -0.1402264f},
     {-0.05263861f, -0.05263861f}}};

constexpr tav_gmx_pvt_nyquist_filters_844_config TAV_GMX_PVT_NYQUIST_FILTERS_844_STANDARD = {
    .filt8 = TAV_GMX_PVT_NYQUIST_FILTERS_844_STANDARD_FILT8.data(),
    .filt4 = TAV_GMX_PVT_NYQUIST_FILTERS_844_STANDARD_FILT4.data(),
    .taps = kHybridTaps,
    .delay = kHybridDelaySlots};

constexpr tav_gmx_pvt_nyquist_filters_844_config TAV_GMX_PVT_NYQUIST_FILTERS_844_LOW_LATENCY = {
    .filt8 = TAV_GMX_PVT_NYQUIST_FILTERS_844_LOW_LATENCY_FILT8.data(),
    .filt4 = TAV_GMX_PVT_NYQUIST_FILTERS_844_LOW_LATENCY_FILT4.data(),
    .taps = kLowLatencySplitTaps,
    .delay = kLowLatencySplitDelaySlots};

// Bin 1 reads sub-band 7 and bin 3 sub-band 6, the two that store_bins conjugates. The synthesis
// has the inverse of this order written out in its sums, so the two must change together.
constexpr std::array<int32_t, kHybridSubBands> TAV_GMX_PVT_NYQUIST_FILTERS_844_REORDER = {0,  7, 1,  6,  2, 9,  3,  4,
                                                                                          10, 5, 11, 15, 8, 12, 13, 14};

namespace {

// Sub-bands of band 0 that lie just below 0 Hz. Conjugated, they belong beside their mirror images.
constexpr bool is_mirrored(uint32_t bin) { return bin == 1 || bin == 3; }

struct Layout {
    tav_gmx_pvt_nyquist_filters_844* state;
    float** delay_lines;
};

// For the slots that the filters remember and for the new ones.
uint32_t part_length(uint32_t taps) { return round_up_to_lanes(taps - 1) + kLanes; }
// With 11 taps, the 10 remembered slots round up to 12 and four new ones make 16, for the real and
// again for the imaginary parts. The rounding leaves room for drop_oldest, which moves whole
// vectors.
uint32_t delay_line_length(uint32_t taps) { return 2 * kHybridSplitBands * part_length(taps); }

Layout lay_out(Arena& arena, uint32_t channels, uint32_t taps) {
    return {arena.take<tav_gmx_pvt_nyquist_filters_844>(1, kRowAlignment),
            make_histories<float>(arena, channels, delay_line_length(taps))};
}

// The real parts of one band and its imaginary parts, oldest first. The lanes are consecutive slots.
class BandLine {
public:
    BandLine(float* delay_line, uint32_t taps, size_t band)
        : re_(delay_line + 2 * band * part_length(taps)), im_(re_ + part_length(taps)), remembered_(taps - 1) {}

    Complex4 at(size_t slot) const { return {F4::load(re_ + slot), F4::load(im_ + slot)}; }
    void append(Complex4 slots) const { put(remembered_, slots); }
    // Going upwards, each vector is read before it is overwritten. With 11 taps and a count of 4
    // the last pass, at slot 8, reads slots 12 to 15, the end of the part.
    void drop_oldest(size_t count) const {
        for (size_t slot = 0; slot < remembered_; slot += kLanes) put(slot, at(slot + count));
    }

private:
    void put(size_t slot, Complex4 values) const {
        values.re.store(re_ + slot);
        values.im.store(im_ + slot);
    }

    float* re_;
    float* im_;
    size_t remembered_;
};

// Folds the filtered slots onto the inputs of a transform. The tap at the filter's delay lands on input 0, where it
// passes every sub-band unturned.
template <size_t Count>
TAV_FFT_INLINE fft::Legs<Complex4, Count> sub_bands_of(BandLine line, const vmr_complex* filter,
                                                       const tav_gmx_pvt_nyquist_filters_844_config& config) {
    const size_t taps = config.taps;
    fft::Legs<Complex4, Count> sums;
#pragma GCC unroll 8
    for (size_t input = 0; input < Count; ++input) {
        // The first tap of this input, below Count. With 11 taps, a delay of 3 and a Count of 8,
        // input 0 starts at tap 7, and input 1 at tap 0, followed by tap 8. The first tap is read
        // without a test, so a filter needs at least Count taps.
        size_t tap = (input + taps - 1 - config.delay) % Count;
        sums[input] = Complex4::splat(filter[tap]) * line.at(tap);
        while ((tap += Count) < taps) sums[input] += Complex4::splat(filter[tap]) * line.at(tap);
    }
    return fft::power_of_two_butterfly<fft::Direction::kForward>(sums);
}

using SubBands = std::array<Complex4, kHybridSubBands>;

void store_bins(SplitRows out, const SubBands& sub_bands) {
    const auto bin = [&](uint32_t i) {
        const Complex4 value = sub_bands[TAV_GMX_PVT_NYQUIST_FILTERS_844_REORDER[i]];
        return is_mirrored(i) ? conj(value) : value;
    };
#pragma GCC unroll kHybridSubBands
    // Two bins over four slots make a square of 4 by 4 floats. Once transposed, each vector holds
    // both bins of one slot and is stored whole.
    for (uint32_t i = 0; i < kHybridSubBands; i += 2) {
        std::array<F4, kLanes> slots = {bin(i).re, bin(i).im, bin(i + 1).re, bin(i + 1).im};
        transpose(slots[0], slots[1], slots[2], slots[3]);
#pragma GCC unroll kLanes
        for (uint32_t slot = 0; slot < kLanes; ++slot) slots[slot].store(as_floats(out[slot] + i));
    }
}

// Only the first `count` slots are remembered.
void split(float* delay_line, const tav_gmx_pvt_nyquist_filters_844_config& config, SplitRows out, ConstSplitRows in,
           uint32_t count) {
    const auto line = [&](size_t band) { return BandLine(delay_line, config.taps, band); };
    for (size_t band = 0; band < kHybridSplitBands; ++band) {
        const auto pair = [&](size_t slot) { return load_halves(&in[slot][band].re, &in[slot + 1][band].re); };
        const auto [re, im] = unzip(pair(0), pair(2));
        // All input is in the delay lines before store_bins writes, which is what lets the output
        // overlap it.
        line(band).append({re, im});
    }

    SubBands sub_bands;
    auto next = std::ranges::copy(sub_bands_of<8>(line(0), config.filt8, config), sub_bands.begin()).out;
    for (const size_t band : {1, 2}) {
        next = std::ranges::copy(sub_bands_of<4>(line(band), config.filt4, config), next).out;
    }
    store_bins(out, sub_bands);

    // This comes last because the filters above still need the oldest slots.
    for (size_t band = 0; band < kHybridSplitBands; ++band) line(band).drop_oldest(count);
}

}  // namespace

uint32_t TAV_GMX_PVT_nyquist_filters_844_query_memory(uint32_t channels, uint32_t taps) {
    return bytes_for(lay_out, channels, taps);
}

tav_gmx_pvt_nyquist_filters_844* TAV_GMX_PVT_nyquist_filters_844_init(void* memory, uint32_t channels, uint32_t taps) {
    Arena arena(memory);
    const Layout layout = lay_out(arena, channels, taps);
    *layout.state = {.delay_lines = layout.delay_lines};
    return layout.state;
}

void TAV_GMX_PVT_nyquist_filters_844_reset_channel(tav_gmx_pvt_nyquist_filters_844* state, uint32_t taps,
                                                   uint32_t channel) {
    // Clears remembered and new slots alike, so the next output is as after silence. The tap count
    // must be the one given at initialisation.
    std::fill_n(state->delay_lines[channel], delay_line_length(taps), 0.0f);
}

void TAV_GMX_PVT_nyquist_filters_844_close(tav_gmx_pvt_nyquist_filters_844*) {}

void TAV_GMX_PVT_nyquist_filters_844_analyse_channel(tav_gmx_pvt_nyquist_filters_844* state,
                                                     const tav_gmx_pvt_nyquist_filters_844_config* config,
                                                     uint32_t channel, vmr_complex* out, const vmr_complex* in) {
    // The one slot fills all four lanes, but only lane 0 is a result; the other rows go to this
    // scratch array. With a count of 1, the extra copies end up behind the remembered slots, where
    // the next append overwrites them.
    std::array<vmr_complex, kHybridSubBands> unused;
    split(state->delay_lines[channel], *config, {out, unused.data(), unused.data(), unused.data()}, {in, in, in, in},
          1);
}

void tav::split_four_slots(tav_gmx_pvt_nyquist_filters_844& state, const tav_gmx_pvt_nyquist_filters_844_config& config,
                           uint32_t channel, SplitRows out, ConstSplitRows in) {
    split(state.delay_lines[channel], config, out, in, kLanes);
}

void TAV_GMX_PVT_nyquist_filters_844_synthesise_channel(vmr_complex* out, const vmr_complex* in) {
    // Bins 1 and 3 are conjugated back to undo store_bins. The three sums are complete before the
    // copy, so writing cannot disturb a bin still to be read.
    const std::array bands = {in[0] + in[2] + in[4] + in[6] + in[7] + in[9] + conj(in[3]) + conj(in[1]),
                              in[12] + in[5] + in[8] + in[10], in[13] + in[14] + in[15] + in[11]};
    std::ranges::copy(bands, out);
}
