/*
 * Splits the lowest bins of the chosen channels by a real weight per bin, adding one part to the
 * target and leaving the rest in the source. The control step prepares the weights and the cutoff
 * bin when the settings are dirty; processing only reads the weights it is handed.
 */
#include "dynamics/bass/bass_extraction.h"

#include <algorithm>

#include "dsp/complex_math.h"

namespace tav {
namespace {

float eighth_power(float x) {
    x *= x;
    x *= x;
    return x * x;
}

void move_bass(vmr_complex* source, vmr_complex* target, const float* weights) {
    for (uint32_t bin = 0; bin < kSplitBins; bin += kLanes) {
        // Both parts come from this one copy. Source and target must be different channels, or the
        // second store would wipe out the first.
        const Complex4 whole = Complex4::load(source + bin);
        const Complex4 share = whole * F4::load(weights + bin);
        (Complex4::load(target + bin) + share).store(target + bin);
        (whole - share).store(source + bin);
    }
}

}  // namespace
}  // namespace tav

using namespace tav;

void tav_gmx_pvt_bass_extraction_param_init(tav_gmx_pvt_bass_extraction_params* params) { *params = {}; }

void tav_gmx_pvt_bass_extraction_update_control(tav_gmx_pvt_bass_extraction_params* params,
                                                const uint32_t* bin_frequencies, uint32_t base_rate) {
    if (!params->dirty) return;
    params->dirty = false;
    commit(params->enable, params->cutoff_frequency);
    const auto cutoff_hz = static_cast<int32_t>(params->cutoff_frequency.active);
    // While disabled the weights keep their old values, but the cutoff bin is still updated.
    if (params->enable.active) {
        TAV_GMX_PVT_bass_extraction_coefs_gen(params->weights.data(), cutoff_hz, bin_frequencies);
    }

    const auto& centres = TAV_GMX_PVT_A_TAV_GMX_HCQMF_NORMALIZED_FREQUENCIES;
    // The centres are fractions of the sample rate, so 200 Hz at 48 kHz becomes about 0.00417.
    const float cutoff = static_cast<float>(1.0 / base_rate) * static_cast<float>(cutoff_hz);
    const auto* above = std::ranges::upper_bound(centres, cutoff);
    // A cutoff at or above the last centre leaves the previous bin in place.
    if (above != centres.end()) params->cutoff_bin = static_cast<uint32_t>(above - centres.begin());
}

void TAV_GMX_PVT_bass_extraction_coefs_gen(float* weights, int32_t cutoff_hz, const uint32_t* bin_frequencies) {
    const float cutoff = eighth_power(static_cast<float>(cutoff_hz));
    for (uint32_t bin = 0; bin < kSplitBins; ++bin) {
        // The weight is 1 / (1 + (f / cutoff)^8): one half at the cutoff, 256/257 an octave below
        // and 1/257 an octave above.
        weights[bin] = 1.0f / (cutoff + eighth_power(static_cast<float>(bin_frequencies[bin]))) * cutoff;
    }
}

void TAV_GMX_PVT_bass_extraction_process(const clvec_buffer* block, const float* weights, uint32_t source_mask,
                                         uint32_t target) {
    // Stops once no mask bits remain; bits beyond the channel count are ignored.
    for (uint32_t source = 0; source < block->channels && source_mask != 0; ++source, source_mask >>= 1) {
        if ((source_mask & 1) == 0) continue;
        for (uint32_t slot = 0; slot < block->slots; ++slot) {
            move_bass(block->data[source][slot], block->data[target][slot], weights);
        }
    }
}
