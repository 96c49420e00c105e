// The way from hybrid bins to the transposer's spectrum, and from the harmonics' spectrum back to hybrid bins.
#include <algorithm>

#include "dsp/complex_math.h"
#include "dsp/filterbank/hybrid.h"
#include "dsp/primitives/complex_vector.h"
#include "dynamics/bass/virtual_bass/transposer.h"

using namespace tav;

namespace {

using Coefs = tav_gmx_pvt_virtual_bass_coefs;

// The split of the harmonics uses only the falling half of a hybrid filter, which costs no delay.
constexpr uint32_t kSplitTaps = 7;
using SplitFilter = std::array<vmr_complex, kSplitTaps>;

// Shifts a low-pass up by half a sub-band.
constexpr SplitFilter split_filter(const std::array<double, kSplitTaps>& low_pass, uint32_t sub_bands) {
    return const_math::tabulate<vmr_complex, kSplitTaps>([&](size_t tap) {
        const double turns = static_cast<double>(tap) / (2 * sub_bands);
        return polar_turns(low_pass[tap], turns);
    });
}

constexpr SplitFilter kBand0Filter =
    split_filter({0.125, 0.1179371, 0.098851085, 0.072661139, 0.045468658, 0.02270421, 0.0074608293}, kBand0SubBands);
constexpr SplitFilter kBand1Filter =
    split_filter({0.25, 0.21227807, 0.12542449, 0.04318924, 0.0, -0.007948623, -0.0030515192}, kBand1SubBands);

// Where a sub-band lies among the hybrid bins. Band 1's are numbered on from band 0's.
struct SubBand {
    uint8_t bin;
    uint8_t index;
    bool is_mirrored = false;  // it holds negative frequencies, and its bin is the conjugate
};

constexpr std::array<SubBand, kBand0SubBands + kBand1SubBands> kSubBands = {
    {{0, 0}, {1, 7, true}, {2, 1}, {3, 6, true}, {4, 2}, {5, 9}, {6, 3}, {7, 4}, {8, 10}, {9, 5}, {10, 11}, {12, 8}}};

// A band at one sample per slot repeats every 32 harmonic bins. `head` and `tail` are the bins that it has to itself,
// ahead of and behind the shared ones in the order of its transform.
struct BandSpectrum {
    const vmr_complex* head;
    const vmr_complex* shared;
    const vmr_complex* tail;
    const float* compensation;
    vmr_complex phase;
};

void synthesise_band(const BandSpectrum& band, const float* window, const vmr_fft_pair* fft, vmr_complex* overlap,
                     TransformScratch& scratch) {
    constexpr uint32_t kTailStart = kFirstSharedBin + kSharedBins;
    vmr_complex* bins = scratch.values.data();
    vmr_complex* samples = bins + kSynthesisBins;
    std::copy_n(band.head, kFirstSharedBin, bins);
    for (uint32_t i = 0; i < kSharedBins; i += kLanes) {
        (Complex4::load(band.shared + i) * F4::load(band.compensation + i)).store(bins + kFirstSharedBin + i);
    }
    std::copy_n(band.tail, kSynthesisBins - kTailStart, bins + kTailStart);
    inverse_fft(fft, kSynthesisBins, samples, bins);
    for (uint32_t n = 0; n < kSynthesisWindow; n += kLanes) {
        const Complex4 windowed = Complex4::load(samples + n) * Complex4::splat(band.phase) * F4::load(window + n);
        (Complex4::load(overlap + n) + windowed).store(overlap + n);
    }
}

// `history` is the band's last seven slots, oldest first.
void split_band(vmr_complex* sub_bands, uint32_t count, const vmr_complex* history, const SplitFilter& filter,
                const vmr_fft_pair* fft, vmr_complex* folded) {
    std::fill_n(folded, count, vmr_complex{});
    for (uint32_t tap = 0; tap < kSplitTaps; ++tap) folded[tap % count] += history[kSplitTaps - 1 - tap] * filter[tap];
    inverse_fft(fft, static_cast<int32_t>(count), sub_bands, folded);
}

}  // namespace

void TAV_GMX_PVT_virtual_bass_hybrid_syn(const tav_gmx_pvt_cqmf_block* block, BassSignal* signal,
                                         vmr_complex pre_phase) {
    const clvec_buffer& bins = block->clvec;
    for (uint32_t slot = 0; slot < bins.slots; ++slot) {
        vmr_complex bass = merge_band_0(bins.data[kLeft][slot]);
        if (bins.channels > 1) bass = (bass + merge_band_0(bins.data[kRight][slot])) * 0.5f;
        const uint32_t index = signal->write_index + slot;
        signal->samples[index] = bass * pre_phase;
        if (index < kTransposerFrame) signal->samples[index + BassSignal::kLength] = signal->samples[index];
    }
    signal->write_index = (signal->write_index + bins.slots) % BassSignal::kLength;
    signal->read_index = (signal->read_index + bins.slots) % BassSignal::kLength;
}

void TAV_GMX_PVT_virtual_bass_transpose_analysis(const Coefs* coefs, const vmr_complex* input,
                                                 const vmr_fft_pair* fft_pair, vmr_complex* spectrum,
                                                 TransformScratch* scratch) {
    // With the window's peak at time zero, the bins around a tone share its phase.
    Spectrum& padded = scratch->values = {};
    for (uint32_t n = 0; n < kTransposerFrame; ++n) {
        padded[(n - kAnalysisWindowPeak) % kSpectrumBins] = input[n] * coefs->analysis_window[n];
    }
    const vmr_fft_kernel fft = forward_kernel(fft_pair, kSpectrumBins, kScaledKernel);
    fft(spectrum, padded.data());
}

void TAV_GMX_PVT_virtual_bass_transpose_synthesis(const Coefs* coefs, vmr_complex* harmonics, uint32_t offset,
                                                  const vmr_fft_pair* inverse_32, BandOverlap* overlap0,
                                                  BandOverlap* overlap1, TransformScratch* scratch) {
    vmr_complex* negative = harmonics + kSpectrumBins - kNegativeHarmonicBins;
    vmr_CLmpyCLCSU_flex(harmonics, harmonics, coefs->shift_positive, kPositiveHarmonicBins);
    vmr_CLmpyCLCSU_flex(negative, negative, coefs->shift_negative, kNegativeHarmonicBins);

    const vmr_complex* shared = harmonics + kFirstSharedBin;
    const BandSpectrum band0 = {harmonics, shared, negative, coefs->band0_compensation, coefs->band0_phase};
    const BandSpectrum band1 = {harmonics + kSynthesisBins, shared, shared + kSharedBins, coefs->band1_compensation,
                                coefs->band1_phase};
    const uint32_t start = kSplitTaps - 1 + offset;
    synthesise_band(band0, coefs->synthesis_window, inverse_32, &(*overlap0)[start], *scratch);
    synthesise_band(band1, coefs->synthesis_window, inverse_32, &(*overlap1)[start], *scratch);
}

void TAV_GMX_PVT_virtual_bass_hybrid_ana(const BandOverlap* overlap0, const BandOverlap* overlap1,
                                         const tav_gmx_pvt_bass_delay_ring* ring, TransformScratch* scratch,
                                         const vmr_fft_pair* inverse_8, const vmr_fft_pair* inverse_4,
                                         uint32_t channels, uint32_t slots, uint32_t mix_low_index,
                                         uint32_t mix_high_index) {
    vmr_complex* values = scratch->values.data();
    vmr_complex* folded = values + kSubBands.size();
    for (uint32_t slot = 0; slot < slots; ++slot) {
        split_band(values, kBand0SubBands, &(*overlap0)[slot], kBand0Filter, inverse_8, folded);
        split_band(values + kBand0SubBands, kBand1SubBands, &(*overlap1)[slot], kBand1Filter, inverse_4, folded);
        for (uint32_t channel = 0; channel < channels; ++channel) {
            vmr_complex* dry = ring->row(channel, slot);
            for (const auto& [bin, index, is_mirrored] : kSubBands) {
                if (!is_in_mix_range(bin, mix_low_index, mix_high_index)) continue;
                dry[bin] += is_mirrored ? conj(values[index]) : values[index];
            }
        }
    }
}
