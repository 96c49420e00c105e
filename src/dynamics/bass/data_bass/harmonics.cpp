// From the source bins to their harmonics. A power of a complex tone is a single tone, so each order is clean.
#include <algorithm>
#include <cmath>

#include "dynamics/bass/data_bass/wet_path.h"

using namespace tav;

namespace {

// The envelope is a divisor, so this floor limits the normalising gain to 2 / 2^-16 = 131072 in
// silence.
constexpr float kMinEnvelope = 0x1p-16f;

// Per block. The faster pair takes over when the bin is 6 dB above its envelope.
float follow_envelope(float envelope, float magnitude) {
    constexpr float kAttackShare = 0.23407166f;
    constexpr float kAttackKeep = 0.76592833f;
    constexpr float kReleaseShare = 0.12482668f;
    constexpr float kReleaseKeep = 0.87517333f;
    // With an envelope of 0.5, a magnitude of 1 takes the faster pair and gives 0.617, while 0.8
    // takes the slower pair and gives 0.537. So small rises are followed as slowly as falls.
    const float next = envelope <= 0.5f * magnitude ? kAttackShare * magnitude + kAttackKeep * envelope
                                                    : kReleaseShare * magnitude + kReleaseKeep * envelope;
    return std::max(next, kMinEnvelope);
}

// One bin value becomes the eight samples of its slot.
void interpolate(SynthesisLine& line, vmr_complex value, const vmr_complex* taps, WetRow& row, uint32_t slot) {
    const Complex4 x = Complex4::splat(value);
    const auto response = [&](uint32_t n) { return x * Complex4::load(taps + n); };
    const auto sum = [&](uint32_t n) { return Complex4::load(&line[n]) + response(n); };
    uint32_t n = 0;
    // Overlap and add: the first eight sums are finished and leave as samples.
    for (; n < kWetSamplesPerSlot; n += kLanes) row.store(slot * kWetSamplesPerSlot + n, sum(n));
    // The rest moves up by eight places. Going upwards is what makes this work in place, since
    // each entry is read before it is overwritten.
    for (; n < line.size(); n += kLanes) sum(n).store(&line[n - kWetSamplesPerSlot]);
    // The last eight taps reach beyond the old line, so there is nothing to add to them.
    for (; n < kInterpolatorTaps; n += kLanes) response(n).store(&line[n - kWetSamplesPerSlot]);
}

// The linear term acts in the mix instead.
Complex4 power_series(Complex4 z, const std::array<float, kPolyTerms>& terms, int32_t orders) {
    // Starting from z, the first pass already makes the square. `orders` must stay below
    // `kPolyTerms`: 3 reaches the fourth power.
    Complex4 z_to_the_order = z;
    Complex4 sum = {0.0f, 0.0f};
    for (int32_t term = 1; term <= orders; ++term) {
        z_to_the_order = z_to_the_order * z;
        sum += z_to_the_order * terms[term];
    }
    return sum;
}

}  // namespace

void TAV_GMX_PVT_data_bass_subqmf_synthesis(tav_gmx_pvt_data_bass_state* state,
                                            const tav_gmx_pvt_data_bass_coefs* coefs, uint32_t channels, uint32_t slots,
                                            vmr_complex* source_buffer, WetRows* wet_rows, void* /*scratch*/) {
    constexpr float kNormalMagnitude = 2.0f;
    for (uint32_t channel = 0; channel < channels; ++channel) {
        DataBassChannel& wet = state->wet[channel];
        for (uint32_t band = 0; band < coefs->source_count; ++band) {
            for (uint32_t slot = 0; slot < slots; ++slot) {
                source_buffer[slot] = state->ring.row(channel, slot)[kSourceBins[band]];
            }
            // The envelope looks at the block's last slot only, and moves before the gain is taken
            // from it.
            wet.envelopes[band] = follow_envelope(wet.envelopes[band], std::sqrt(power(source_buffer[slots - 1])));
            // A steady bin of magnitude 0.25 gets a gain of 8 once its envelope has settled, and
            // so enters the powers at 2.
            const float gain = kNormalMagnitude / wet.envelopes[band];
            for (uint32_t slot = 0; slot < slots; ++slot) {
                interpolate(wet.synthesis_lines[band], source_buffer[slot] * gain, state->coef_block->interpolator,
                            wet_rows[channel][band], slot);
            }
        }
    }
}

void TAV_GMX_PVT_data_bass_harmonic_generate(const tav_gmx_pvt_data_bass_state* state,
                                             const tav_gmx_pvt_data_bass_coefs* coefs, uint32_t channels, int32_t mode,
                                             WetRows* wet_rows) {
    for (uint32_t channel = 0; channel < channels; ++channel) {
        WetRows& rows = wet_rows[channel];
        for (uint32_t n = 0; n < kWetSamples; n += kLanes) {
            Complex4 sum = {0.0f, 0.0f};
            for (uint32_t band = 0; band < coefs->source_count; ++band) {
                // Multiplying by the envelope gives the level back once. A source twice as loud
                // thus makes harmonics twice as loud, not four to sixteen times.
                sum += power_series(rows[band].load(n), coefs->poly[band], mode) * state->wet[channel].envelopes[band];
            }
            // Row 0 is also the first band's input, so it is overwritten only after every band has
            // been read at `n`.
            rows[0].store(n, sum);
        }
    }
}
