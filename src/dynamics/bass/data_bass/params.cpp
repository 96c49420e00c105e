/*
 * Turns the requested settings into the coefficients that the block step reads. An update
 * recalculates just the groups with a pending change: the polynomial, the roll-off, the mix range
 * or the compressor. The gains and the compressor's make-up meet in one value, the shift that
 * scales the polynomial, so a change to either must bring the polynomial to its unscaled form
 * before the shift is chosen again. The initialisation has to come first, because it sets the bin
 * width and the sample rate by which the later steps divide and calculates the groups that have no
 * ready defaults.
 */
#include "dynamics/bass/data_bass/params.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/const_math.h"
#include "dynamics/bass/data_bass/data_bass.h"
#include "signal/bands.h"

using namespace tav;

namespace {

using Params = tav_gmx_pvt_data_bass_params;

// Each term's weight with all gains at 0 dB.
constexpr HarmonicPolynomials kTermWeights = {{{1.0f, 0.025118865f, 0.0012589254f, 2.818383e-5f},
                                               {1.0f, 0.022387212f, 0.0015848932f, 1.9952624e-5f},
                                               {1.0f, 0.014125375f, 0.001f, 1.9952624e-5f},
                                               {1.0f, 0.01f, 0.00089125097f, 1.9952624e-5f},
                                               {1.0f, 0.0022387211f, 1.2589254e-5f, 3.981072e-8f},
                                               {1.0f, 0.0022387211f, 1.2589254e-5f, 3.981072e-8f}}};

// In force until a gain is changed, and within 1 % of what the default gains give.
constexpr HarmonicPolynomials kDefaultPoly = {{{1.38800715e-7f, 0.00780533766f, 1.23706268e-5f, 2.76943837e-7f},
                                               {1.38800715e-7f, 0.00695651444f, 1.55736961e-5f, 1.96061208e-7f},
                                               {1.38800715e-7f, 0.00438926369f, 9.8263381e-6f, 1.96061208e-7f},
                                               {1.38800715e-7f, 0.0031073608f, 8.75773276e-6f, 1.96061208e-7f},
                                               {1.38800715e-7f, 0.000695651455f, 1.23706258e-7f, 3.9119355e-10f},
                                               {1.38800715e-7f, 0.000695651455f, 1.23706258e-7f, 3.9119355e-10f}}};

// The polynomial is scaled by 2^(8 - gain_shift) and the mix multiplies by 2^gain_shift, so a
// factor of 2^8 remains whatever the shift is.
constexpr int32_t kPolyScaleBits = 8;
constexpr int32_t kMaxGainShift = 12;
constexpr float kSixteenth = 1.0f / 16;

// Below this gain the fourth harmonic is not worth making.
constexpr tav_gmx_db16 kAudibleFourthHarmonic = db16_from_db(-14);

constexpr int32_t kDetectorMs = 2;

float one_pole_coef(int32_t ms, float rate) {
    constexpr float kLog2E = 1.442695f;
    const float seconds = std::min(static_cast<float>(ms) * 0.001f, 1.0f);
    // This is e^(-1 / samples), the share that stays after one sample. At 6000 samples per second,
    // 2 ms are 12 samples and give about 0.92. Times above one second count as one second.
    return 1.0f / fast_exp2(1.0f / (seconds * rate) * kLog2E);
}

void scale(HarmonicPolynomials& poly, float factor) {
    for (auto& terms : poly) {
        for (float& term : terms) term *= factor;
    }
}

void commit_gains(Params& params) {
    constexpr float kWetGain = 1.0f / 128;
    commit(params.blend, params.hybrid_gains, params.harmonic_gains);
    // The default of 10 gives 10 / 32 = 0.3125.
    const float blend = static_cast<float>(params.blend.active) / kFullBlend;
    for (uint32_t band = 0; band < kSourceBands; ++band) {
        const float band_gain = linear_from_db16(params.hybrid_gains.active[band]);
        for (uint32_t term = 0; term < kPolyTerms; ++term) {
            const float term_gain = linear_from_db16(params.harmonic_gains.active[term]);
            // Written from the table and not from the old value, so the earlier scale is gone and
            // no rounding builds up over many changes.
            params.coefs.poly[band][term] = blend * term_gain * band_gain * kTermWeights[band][term] * kWetGain;
        }
    }
    // The terms are unscaled at this point, as the shift's choice requires.
    tav_pvt_data_bass_update_gain_shift(&params);
}

void commit_rolloff(Params& params) {
    constexpr int kStepsPerOctave = 32;
    static constexpr auto kSteps = const_math::tabulate<float, kRolloffRatios.size()>(
        [](size_t i) { return kStepsPerOctave * const_math::log2(kRolloffRatios[i]); });
    params.rolloff.commit();
    // The setting is a gain per octave and the steps count 32 to an octave. At -6 dB per octave,
    // the ratio 4 has 64 steps and comes to -12 dB, a factor of about 0.25.
    const float per_step = log_gain_from_db16(params.rolloff.active) * (kExactOctavesPerLogUnit / kStepsPerOctave);
    std::ranges::transform(kSteps, params.coefs.mix_gains.begin(),
                           [=](float steps) { return fast_exp2(per_step * steps); });
}

// A band is a source only when the mix range reaches up to its second harmonic; the first four always are.
void commit_mix_high(Params& params) {
    params.mix_high.commit();
    // Whole bins only: with a bin width of 94 Hz, 564 Hz gives 6 and 600 Hz gives 6 as well.
    params.coefs.mix_count = params.mix_high.active / params.mix_unit;
    // 6 bins give 6 / 2 + 1 = 4 sources, 8 bins give 5, and from 10 bins on all six are used.
    params.coefs.source_count = std::clamp(params.coefs.mix_count / 2 + 1, 4u, kSourceBands);
}

void commit_compressor(Params& params) {
    tav_gmx_pvt_data_bass_coefs& coefs = params.coefs;
    const HarmonicCompressorTuning& tuning = params.compressor.requested;
    coefs.comp_enable = tuning.enable;
    if (tuning.makeup != params.compressor.active.makeup) {
        // Takes the old scale off while `gain_shift` still holds the shift it was made with.
        // Without this the new scale would come on top of it.
        scale(coefs.poly, power_of_two(coefs.gain_shift - kPolyScaleBits));
        coefs.comp_makeup = log_gain_from_db16(tuning.makeup);
        // The make-up counts towards the wet path's magnitude, so a new one may need another
        // shift.
        tav_pvt_data_bass_update_gain_shift(&params);
    }
    // Settings are in sixteenths of a dB, so the default threshold of -320 is -20 dB. A ratio of
    // 32 likewise means 2.
    coefs.comp_threshold = log_gain_from_db16(tuning.threshold);
    coefs.comp_ratio = static_cast<float>(tuning.ratio) * kSixteenth;
    coefs.comp_knee = static_cast<float>(tuning.knee) * kSixteenth;
    coefs.comp_fall_coef = one_pole_coef(tuning.fall_ms, params.signal_rate);
    coefs.comp_rise_coef = one_pole_coef(tuning.rise_ms, params.signal_rate);
    // Comes last, because the comparison above needs the make-up that was in force before.
    params.compressor.commit();
}

// A sixteenth of what the wet path could put out: the largest linear term and all harmonics with the make-up gain.
float wet_magnitude(const tav_gmx_pvt_data_bass_coefs& coefs) {
    float linear = 0.0f;
    float harmonics = 0.0f;
    for (const auto& terms : coefs.poly) {
        // Picks the linear term of largest size and keeps its sign, while the harmonics of all
        // bands add up.
        if (std::fabs(terms[0]) >= std::fabs(linear)) linear = terms[0];
        for (uint32_t term = 1; term < kPolyTerms; ++term) harmonics += terms[term];
    }
    // A make-up that lowers the level counts as 1, so it does not make the estimate smaller.
    const float makeup = coefs.comp_enable ? std::max(linear_from_log_gain(coefs.comp_makeup), 1.0f) : 1.0f;
    return std::fabs(linear * kSixteenth + makeup * kSixteenth * harmonics);
}

}  // namespace

void tav_gmx_pvt_data_bass_params_init(Params* params, int32_t base_rate) {
    *params = {};
    params->mix_unit = for_base_rate(base_rate, 63u, 86u, 94u);
    params->signal_rate = static_cast<float>(base_rate) * kWetSamplesPerSlot / kSlotSamples;
    // These terms already carry the factor 2^8 that belongs to the default shift of 0.
    params->coefs.poly = kDefaultPoly;
    params->coefs.comp_detect_coef = one_pole_coef(kDetectorMs, params->signal_rate);
    // Updates skip groups without a pending change, so the coefficients for the default roll-off
    // and compressor must be made here.
    commit_rolloff(*params);
    commit_compressor(*params);
}

void tav_pvt_data_bass_update_gain_shift(Params* params) {
    tav_gmx_pvt_data_bass_coefs& coefs = params->coefs;
    const float magnitude = wet_magnitude(coefs);
    // An exponent of -9 gives a shift of 3 and a scale of 2^5 = 32. From -12 down the shift is 0,
    // from 0 up it is 12.
    coefs.gain_shift =
        magnitude == 0.0f ? 0 : std::clamp(split_float(magnitude).exponent + kMaxGainShift, 0, kMaxGainShift);
    scale(coefs.poly, power_of_two(kPolyScaleBits - coefs.gain_shift));
}

void tav::commit_data_bass(Params& params, tav_gmx_pvt_data_bass_state& state) {
    // The flag is cleared as it is read, so a changed setting takes effect only if `dirty` is set
    // along with it.
    if (!std::exchange(params.dirty, false)) return;
    tav_gmx_pvt_data_bass_coefs& coefs = params.coefs;
    // Emptied at once, the wet path would cut the harmonics off: the block step empties it when they have faded out.
    if (coefs.mode != kHarmonicsOff && params.mode_requested == kHarmonicsOff && !is_making_harmonics(state)) {
        TAV_GMX_PVT_data_bass_clear_db_processing_buf(&state);
    }
    // Starts again from the requested mode each time, so the step down at the end cannot add up
    // over several updates and is undone when the gain rises.
    coefs.mode = params.mode_requested;

    // All three are factors of the same products, so a change to one recalculates every term.
    if (params.blend.is_pending() || params.hybrid_gains.is_pending() || params.harmonic_gains.is_pending()) {
        commit_gains(params);
    }
    if (params.rolloff.is_pending()) commit_rolloff(params);
    if (params.mix_high.is_pending()) commit_mix_high(params);
    params.mix_low.commit();
    coefs.mix_start = params.mix_low.active / params.mix_unit;
    if (params.compressor.is_pending()) commit_compressor(params);

    // One mode lower leaves out the fourth power. The default gain of -528, or -33 dB, is below
    // the limit of -14 dB, so this applies until that gain is raised.
    if (coefs.mode == kAllHarmonics && params.harmonic_gains.active.back() < kAudibleFourthHarmonic) --coefs.mode;
}
