/*
 * Turns the envelopes of the first group into one gain per band. A band-pass on each envelope
 * decides between a high and a low target; a hold, a softened step and an average across
 * neighbouring bands shape the ratio that follows it. The ratio becomes a log gain, scaled by a
 * faded amount and added to the levels and gains of all groups. The filters and ratios carry over
 * from block to block, so the state must be initialised before the first block.
 */
#include "dynamics/band_modulation.h"

#include <algorithm>
#include <span>

#include "base/arena.h"
#include "signal/blend.h"

using namespace tav;

// In each filter b0 equals (1 - a2) / 2, which gives the band-pass a peak gain of 1. A change to
// a2 therefore needs a new b0.
constexpr tav_gmx_pvt_rs_coefs tav::kBandModulation48k = {
    .filters = {{{0.32623699f, -1.071046f, 0.347525f},
                 {0.278523f, -1.14107f, 0.44295499f},
                 {0.235571f, -1.205078f, 0.52885801f},
                 {0.19755501f, -1.2623841f, 0.60488999f},
                 {0.164424f, -1.312762f, 0.67115301f},
                 {0.13594501f, -1.356352f, 0.72811002f}}},
    .filter_of_band = {0, 0, 0, 1, 1, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5},
    .envelope = {-0.0017817209f, 0.051932067f, 0.40830606f, 0.077f, -0.038266454f}};

constexpr tav_gmx_pvt_rs_coefs tav::kBandModulation44k = {
    .filters = {{{0.34552699f, -0.99230498f, 0.308945f},
                 {0.29609901f, -1.06082f, 0.40780199f},
                 {0.25130501f, -1.123986f, 0.49738899f},
                 {0.21141f, -1.18097f, 0.57718098f},
                 {0.176442f, -1.231398f, 0.64711601f},
                 {0.14623301f, -1.275283f, 0.70753402f}}},
    .filter_of_band = {0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5},
    .envelope = {-0.0019392881f, 0.056391999f, 0.42311579f, 0.074f, -0.036928289f}};

// Only 19 bands are listed, so the last entry of `filter_of_band` is zero and the spare band gets
// the first filter.
constexpr tav_gmx_pvt_rs_coefs tav::kBandModulation32k = {
    .filters = {{{0.42364299f, -0.63768899f, 0.152714f},
                 {0.36847901f, -0.69068497f, 0.263042f},
                 {0.317168f, -0.74132901f, 0.36566401f},
                 {0.27030101f, -0.788504f, 0.459398f},
                 {0.228246f, -0.83145398f, 0.54350698f},
                 {0.19113401f, -0.86977202f, 0.617733f}}},
    .filter_of_band = {0, 0, 0, 1, 1, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 5, 5},
    .envelope = {-0.0026725815f, 0.076870531f, 0.48936084f, 0.064f, -0.031929247f}};

namespace {

using Modulator = tav_gmx_pvt_rs_state;

// A ratio lies between -16 dB and 0 dB, and the gain 4.5 dB above it, so the start at -4.5 dB is no gain at all.
constexpr float kLowTarget = 0.15848932f;
constexpr float kNeutralRatio = 0.5956621f;
constexpr tav_gmx_pvt_log_gain kMakeUpGain = log_gain_from_db(4.5);
// The target stays within 9 dB of the held ratio, which slows its fall.
constexpr float kHoldDecay = 0.3548134f;

// Nothing below this level counts as a swell.
constexpr tav_gmx_pvt_log_gain kSoftestSwell = log_gain_from_db(-90);
// Nor does the last of a filter's ringing, which rounding can keep alive for ever among the smallest floats.
constexpr float kLeastModulation = 1e-30f;

constexpr uint32_t kReach = 2;
// The taps add up to 1, so a row of equal ratios passes unchanged.
constexpr std::array<float, 2 * kReach + 1> kTaps = {3.0f / 31, 7.5f / 31, 10.0f / 31, 7.5f / 31, 3.0f / 31};

// For the four bands from `b` on.
Mask4 detect_swells(Modulator& state, uint32_t b, F4 level) {
    const auto at = [b](const BandArray& row) { return F4::load(&row[b]); };
    const F4 envelope = smooth_quadratic_knee(state.envelope_smoothing, at(state.envelopes), level);
    envelope.store(&state.envelopes[b]);

    // Measured from the softest swell, so the sign of x alone tells whether the envelope is loud
    // enough.
    const F4 x = envelope - kSoftestSwell;
    // The input enters as a difference over two blocks, so a constant level cancels out and y dies
    // away. A rising envelope drives y above zero, a falling one below.
    const F4 y =
        at(state.b0) * x - at(state.b0) * at(state.x2) - at(state.a1) * at(state.y1) - at(state.a2) * at(state.y2);
    // The older value moves on before the newer one replaces it, and both only after y has used
    // them.
    at(state.x1).store(&state.x2[b]);
    x.store(&state.x1[b]);
    at(state.y1).store(&state.y2[b]);
    y.store(&state.y1[b]);
    return (x > 0.0f) & (y > kLeastModulation);
}

// Goes part of the way from the previous ratio to the held one: the smaller the distance, the smaller the part.
F4 soften(F4 hold, F4 previous) {
    constexpr float kLeastRoom = 0.0001f;
    const F4 distance = hold - previous;
    // Rising from 0.5 to a hold of 0.75, the distance is 0.25 and half of it, 0.125, is withheld.
    // The result is (0.75 * 0.5 - 0.125) / (0.5 - 0.125), about 0.667. With a hold of 0.51 the
    // result is only about 0.501.
    const F4 withheld = distance * (1.0f - sqrt(abs(distance)));
    const F4 room = 1.0f - previous + kLeastRoom;
    const F4 numerator = hold * room - withheld;
    const F4 denominator = room - withheld;
    // A hold of 1 makes numerator and denominator equal and gives exactly 1. The small constant in
    // `room` keeps the denominator off zero when the previous ratio is 1 as well.
    return select(numerator <= 0.0f, 0.0f, select(numerator >= denominator, 1.0f, numerator / denominator));
}

// A spare band goes through the motions with the others; its result is not used.
void update_ratios(Modulator& state, const tav_gmx_pvt_log_gain* levels, uint32_t bands) {
    std::array<float, kReach + kMaxBands + kReach> padded{};
    float* ratios = &padded[kReach];
    for (uint32_t b = 0; b < bands; b += kLanes) {
        const F4 target = select(detect_swells(state, b, F4::load(levels + b)), 1.0f, kLowTarget);
        F4 hold = F4::load(&state.holds[b]);
        // When a swell ends at a hold of 1, the first target is 0.355 instead of 0.158. With a
        // memory of 0.8988 the hold then falls to about 0.935.
        hold = blend(state.memory, hold, fast_max(hold * kHoldDecay, target));
        hold.store(&state.holds[b]);
        // Starts from the ratio of the previous block, already averaged across bands. The result
        // goes to the padded copy, so the averaging below reads no value that it has itself
        // written.
        soften(hold, F4::load(&state.ratios[b])).store(ratios + b);
    }

    // Repeats the outer bands beyond both ends; zeros there would pull the edge ratios down. With
    // 19 bands, the upper copies also replace the result of the spare band.
    std::fill_n(padded.begin(), kReach, ratios[0]);
    std::fill_n(ratios + bands, kReach, padded[kReach + bands - 1]);
    for (uint32_t b = 0; b < bands; b += kLanes) {
        F4 sum = 0.0f;
        for (size_t tap = 0; tap < kTaps.size(); ++tap) sum += F4::load(&padded[b + tap]) * kTaps[tap];
        sum.store(&state.ratios[b]);
    }
}

}  // namespace

uint32_t TAV_GMX_PVT_rs_query_memory() { return bytes_for<Modulator>(); }

Modulator* TAV_GMX_PVT_rs_init(const tav_gmx_pvt_rs_coefs* coefs, uint32_t base_rate, void* memory) {
    Modulator* state = make_in<Modulator>(memory);
    state->envelope_smoothing = coefs->envelope;
    // All 20 entries are filled, as the loops work on four bands at a time and also read a spare
    // band's coefficients.
    for (uint32_t b = 0; b < kMaxBands; ++b) {
        const ModulationFilter& filter = coefs->filters[coefs->filter_of_band[b]];
        state->b0[b] = filter.b0;
        state->a1[b] = filter.a1;
        state->a2[b] = filter.a2;
    }
    // A time constant of 50 ms.
    state->memory = for_base_rate(base_rate, 0.8521438f, 0.8903864f, 0.8988252f);
    TAV_GMX_PVT_rs_clear_state(state, base_rate);
    return state;
}

void TAV_GMX_PVT_rs_clear_state(Modulator* state, uint32_t /*base_rate*/) {
    state->applied_amount = 0.0f;
    state->envelopes.fill(kLogSilence);
    state->x1 = state->x2 = state->y1 = state->y2 = {};
    state->holds.fill(kNeutralRatio);
    state->ratios.fill(kNeutralRatio);
}

void TAV_GMX_PVT_rs_set_amount(Modulator* state, int32_t amount) { state->amount = share_from_amount(amount); }

void TAV_GMX_PVT_rs_process(Modulator* state, const tav_gmx_pvt_band_vector* levels,
                            const tav_gmx_pvt_band_vector* gains) {
    const uint32_t bands = levels->bands;
    // Reads row 0 unchecked, so there must be at least one group. It has to run before the gains
    // are added to that same row below.
    update_ratios(*state, levels->rows[0], bands);
    state->applied_amount = blend(state->memory, state->applied_amount, state->amount);

    BandArray own_gains;
    for (uint32_t b = 0; b < bands; ++b) {
        // At full amount a ratio of 1 gives +4.5 dB and the low target -11.5 dB; at half amount
        // they give +2.25 dB and -5.75 dB.
        own_gains[b] =
            state->applied_amount * (kLogAmplitudeDoubling * fast_log2_cubic(state->ratios[b]) + kMakeUpGain);
    }
    // Raising the levels by the same gain keeps them in step with the gains for whatever reads
    // them next.
    for (const tav_gmx_pvt_band_vector* vector : {levels, gains}) {
        for (float* row : std::span(vector->rows, levels->channels)) {
            add_bands(row, own_gains.data(), bands);
        }
    }
}
