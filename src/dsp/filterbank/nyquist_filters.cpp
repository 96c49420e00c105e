#include "dsp/filterbank/nyquist_filters.h"

#include <algorithm>

#include "dsp/complex_math.h"
#include "dsp/filterbank/bank_memory.h"

using namespace tav;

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

constexpr std::array<int32_t, kHybridSubBands> TAV_GMX_PVT_NYQUIST_FILTERS_844_REORDER = {0,  7, 1,  6,  2, 9,  3,  4,
                                                                                          10, 5, 11, 15, 8, 12, 13, 14};

namespace {

// Where each band's sub-bands start among the 16.
constexpr uint32_t kBand1 = 8;
constexpr uint32_t kBand2 = 12;

// Sub-bands of band 0 that lie just below 0 Hz. Conjugated, they belong beside their mirror images.
constexpr std::array<uint32_t, 2> kMirroredBins = {1, 3};

struct Layout {
    tav_gmx_pvt_nyquist_filters_844* state;
    vmr_complex** delay_lines;
};

uint32_t delay_line_length(uint32_t taps) { return kHybridSplitBands * (taps - 1); }

Layout lay_out(Arena& arena, uint32_t channels, uint32_t taps) {
    return {arena.take<tav_gmx_pvt_nyquist_filters_844>(1, kRowAlignment),
            make_histories<vmr_complex>(arena, channels, delay_line_length(taps))};
}

// Two interleaved complex values times one factor.
F4 multiply_both(F4 values, vmr_complex factor) {
    return values * factor.re + swap_pairs(values) * (F4(-1, 1, -1, 1) * factor.im);
}

// The filtered slots, folded onto the inputs of the transforms. Bands 1 and 2 share their filter and so a vector.
struct Accumulators {
    alignas(kRowAlignment) std::array<vmr_complex, 8> band_0{};
    std::array<F4, 4> bands_1_and_2{0.0f, 0.0f, 0.0f, 0.0f};

    void add(uint32_t phase, const vmr_complex* slot, vmr_complex tap8, vmr_complex tap4) {
        band_0[phase % band_0.size()] += tap8 * slot[0];
        bands_1_and_2[phase % bands_1_and_2.size()] += multiply_both(F4::load(as_floats(slot + 1)), tap4);
    }
};

vmr_fft_kernel unscaled_kernel(const vmr_fft_pair* pair, int32_t length) {
    return pair ? (*pair)[kUnscaledKernel] : VMR_r4_cplx_fwd_unscaled(length);
}

void transform(vmr_complex* sub_bands, Accumulators& sums, const tav_gmx_pvt_nyquist_filters_844& state) {
    alignas(kRowAlignment) std::array<vmr_complex, 4> band_1;
    alignas(kRowAlignment) std::array<vmr_complex, 4> band_2;
    for (size_t i = 0; i < band_1.size(); i += 2) {
        low_halves(sums.bands_1_and_2[i], sums.bands_1_and_2[i + 1]).store(as_floats(&band_1[i]));
        high_halves(sums.bands_1_and_2[i], sums.bands_1_and_2[i + 1]).store(as_floats(&band_2[i]));
    }
    const vmr_fft_kernel fft4 = unscaled_kernel(state.fft4, 4);
    fft4(sub_bands + kBand1, band_1.data());
    fft4(sub_bands + kBand2, band_2.data());
    unscaled_kernel(state.fft8, 8)(sub_bands, sums.band_0.data());
}

}  // namespace

uint32_t TAV_GMX_PVT_nyquist_filters_844_query_memory(uint32_t channels, uint32_t taps) {
    return bytes_for(lay_out, channels, taps);
}

tav_gmx_pvt_nyquist_filters_844* TAV_GMX_PVT_nyquist_filters_844_init(void* memory, uint32_t channels, uint32_t taps) {
    Arena arena(memory);
    const Layout layout = lay_out(arena, channels, taps);
    *layout.state = {
        .delay_lines = layout.delay_lines, .fft8 = VMR_r4_cplx_fwd_pair(8), .fft4 = VMR_r4_cplx_fwd_pair(4)};
    return layout.state;
}

void TAV_GMX_PVT_nyquist_filters_844_reset_channel(tav_gmx_pvt_nyquist_filters_844* state, uint32_t taps,
                                                   uint32_t channel) {
    std::fill_n(state->delay_lines[channel], delay_line_length(taps), vmr_complex{});
}

void TAV_GMX_PVT_nyquist_filters_844_close(tav_gmx_pvt_nyquist_filters_844*) {}

void TAV_GMX_PVT_nyquist_filters_844_analyse_channel(tav_gmx_pvt_nyquist_filters_844* state,
                                                     const tav_gmx_pvt_nyquist_filters_844_config* config,
                                                     uint32_t channel, vmr_complex* out, const vmr_complex* in) {
    vmr_complex* line = state->delay_lines[channel];
    const uint32_t newest = config->taps - 1;
    // Puts the tap at the filter's delay on input 0 of the transforms, where it passes every sub-band unturned.
    const uint32_t first_phase = config->delay - newest;

    Accumulators sums;
    for (uint32_t i = 0; i < newest; ++i) {
        sums.add(first_phase + i, line + i * kHybridSplitBands, config->filt8[i], config->filt4[i]);
    }
    sums.add(first_phase + newest, in, config->filt8[newest], config->filt4[newest]);

    vmr_complex* last_slot = std::copy(line + kHybridSplitBands, line + delay_line_length(config->taps), line);
    std::copy_n(in, kHybridSplitBands, last_slot);

    alignas(kRowAlignment) std::array<vmr_complex, kHybridSubBands> sub_bands;
    transform(sub_bands.data(), sums, *state);
#pragma GCC unroll kHybridSubBands
    for (uint32_t bin = 0; bin < kHybridSubBands; ++bin)
        out[bin] = sub_bands[TAV_GMX_PVT_NYQUIST_FILTERS_844_REORDER[bin]];
    for (const uint32_t bin : kMirroredBins) out[bin] = conj(out[bin]);
}

void TAV_GMX_PVT_nyquist_filters_844_synthesise_channel(vmr_complex* out, const vmr_complex* in) {
    const std::array bands = {in[0] + in[2] + in[4] + in[6] + in[7] + in[9] + conj(in[3]) + conj(in[1]),
                              in[12] + in[5] + in[8] + in[10], in[13] + in[14] + in[15] + in[11]};
    std::ranges::copy(bands, out);
}
