/*
 * Raises the dialogue group band by band, lowers the groups beside it and adds both results to the
 * caller's gains. A block is first analysed for levels, noise floors, speech thresholds and hiss;
 * the compressor turns these into a boost, and the ducking then works from the boosted speech
 * level. A speech value from the caller selects the steered path, which boosts group 0 alone;
 * without one, indicators found in the signal drive the legacy path. All history lives in one
 * state, which must be initialised before use, and it advances even while both controls are at
 * zero.
 */
#include "dynamics/dialogue/enhancer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "base/arena.h"
#include "signal/band_loop.h"
#include "signal/blend.h"

using namespace tav;
using namespace tav::dialogue;

namespace {

using Enhancer = tav_gmx_pvt_de_state;

// Bounds the dialogue's average in long silence. The ducking depth grows as that average falls, so
// without a floor the cuts would start far too deep when speech returns.
constexpr float kLowestDuckInput = log_gain_from_db(-80) * kDuckingScale;

// What the analysis makes of one block.
struct Analysis {
    // As many as the input has channels, which can be more than are analysed.
    uint32_t groups;
    uint32_t bands;
    std::array<float, kAnalysedGroups> indicators{};  // -1: steady, +1: speech
    AnalysedRows thresholds{};
    const BandArray* floors = nullptr;
    const BandArray* speech_levels = nullptr;
    float hiss = 0.0f;

    uint32_t analysed_groups() const { return std::clamp(groups, 1u, kAnalysedGroups); }
};

void zero_spare_bands(const tav_gmx_pvt_band_vector& vector) {
    // Each row must have room for kMaxBands entries and is written to, although the vector is
    // const. Code that handles four bands at a time then finds no leftovers behind the last band.
    for (float* row : std::span(vector.rows, vector.channels)) std::fill(row + vector.bands, row + kMaxBands, 0.0f);
}

Analysis analyse(Enhancer& state, const tav_gmx_pvt_band_vector& levels, tav_gmx_pvt_log_gain level_offset,
                 const float* speech) {
    Analysis found = {.groups = levels.channels, .bands = levels.bands};
    const uint32_t analysed = found.analysed_groups();
    TAV_GMX_PVT_de_pow_smooth_process(levels.rows, &state.pow_smooth, found.groups, level_offset);
    const GroupRows& smoothed = state.pow_smooth.smoothed;

    AnalysedRows powers{};
    for (uint32_t group = 0; group < analysed; ++group) {
        // The flux detector is given linear powers, while the levels are logarithmic.
        map_bands(powers[group].data(), found.bands, power_from_log_gain<F4>, smoothed[group].data());
    }
    TAV_GMX_PVT_de_flux_process(&state.flux, analysed, powers.data(), nullptr, found.indicators.data());

    const float* steering = nullptr;
    if (speech != nullptr) {
        // Maps 0..1 onto -1..1, so 0.75 becomes 0.5. This replaces the detector's own finding for
        // the dialogue group; the other groups keep theirs.
        found.indicators[kDialogueGroup] = 2.0f * *speech - 1.0f;
        steering = &found.indicators[kDialogueGroup];
    }
    found.floors =
        TAV_GMX_PVT_de_powmin_process(&state.powmin, analysed, found.bands, steering, state.pow_smooth.floored.data());
    // Needs the floors and the final indicators from the steps above, and fills in the thresholds
    // that compressor and ducking read later.
    found.speech_levels = TAV_GMX_PVT_de_speech_process(&state.speech, found.thresholds.data(), smoothed.data(),
                                                        found.indicators.data(), found.floors, found.bands, analysed);
    found.hiss = TAV_GMX_PVT_de_hiss_process(&state.hiss, found.bands, found.floors[kDialogueGroup].data());
    return found;
}

void boost_legacy(Enhancer& state, const Analysis& found, GroupRows& gains) {
    TAV_GMX_PVT_de_compr_process_legacy(&state.compressor, found.analysed_groups(), found.bands,
                                        state.pow_smooth.smoothed.data(), found.speech_levels, found.thresholds.data(),
                                        found.indicators.data(), found.hiss, gains.data());
}

void boost_steered(Enhancer& state, const Analysis& found, const float* speech, const float* music, bool amount_changed,
                   BandArray& boost) {
    int32_t is_speech = 0;
    int32_t is_music = 0;
    TAV_GMX_PVT_de_hysteresis_detect(&state.speech.detectors, speech, music, &is_speech, &is_music);
    // The detector's yes or no goes in as a presence of exactly 1 or 0, so the raw speech value
    // does not scale the boost directly.
    const float presence = is_speech ? 1.0f : 0.0f;
    TAV_GMX_PVT_de_compr_process(&state.compressor, 1, found.bands, state.pow_smooth.floored.data(),
                                 state.pow_smooth.smoothed.data(), found.floors, found.speech_levels,
                                 found.thresholds.data(), &presence, found.hiss, &boost);
    // The limit moves with speech and music only if the caller supplies a music value. With speech
    // alone the boost is still the steered one, but its limit stays that of the amount.
    TAV_GMX_PVT_de_compr_gain_post_process(&state.compressor, boost.data(), found.bands, is_speech, is_music,
                                           music != nullptr, amount_changed);
}

// Replaces whatever the compressor has found for the other groups.
void duck_other_groups(Enhancer& state, const Analysis& found, GroupRows& gains) {
    const F4 memory = state.duck.tuning->level_memory;
    const auto follow_dialogue = [&](F4 previous, F4 speech_level, F4 boost) {
        // Includes the boost, so the compressor has to run first: speech at -40 dB raised by 10 dB
        // counts as -30 dB, and the other groups need 10 dB less ducking. The memory is that of
        // the group levels it is compared with.
        return blend(memory, previous, fast_max((speech_level + boost) * kDuckingScale, kLowestDuckInput));
    };
    map_bands(state.duck_input.data(), found.bands, follow_dialogue, state.duck_input.data(),
              found.speech_levels[kDialogueGroup].data(), gains[kDialogueGroup].data());

    const GroupRows& smoothed = state.pow_smooth.smoothed;
    TAV_GMX_PVT_de_duck_process(&state.duck, found.groups, found.bands, smoothed[0].data(), smoothed[1].data(),
                                smoothed[2].data(), found.thresholds[kDialogueGroup].data(), state.duck_input.data(),
                                found.indicators[0], found.indicators[1], gains[1].data(), gains[2].data());
}

void add_to(const tav_gmx_pvt_band_vector& vector, const Analysis& found, const GroupRows& gains) {
    // The gains are logarithmic, so adding them multiplies the linear ones. There must be a row of
    // gains for every channel.
    for (uint32_t group = 0; group < found.groups; ++group) {
        add_bands(vector.rows[group], gains[group].data(), found.bands);
    }
}

// To the nearest step, unlike the other processors.
void report(tav_gmx_pvt_band_gain_accumulator& reported, const BandArray& boost, uint32_t bands) {
    using Range = std::numeric_limits<int16_t>;
    for (uint32_t b = 0; b < bands; ++b) {
        // Clamped before the conversion to keep it within 16 bits. In the default rounding mode
        // 2.6 steps become 3, and a tie such as 2.5 goes to the even 2.
        const float steps = std::clamp<float>(boost[b] * kDb16PerLogUnit, Range::min(), Range::max());
        reported[b] += static_cast<int32_t>(std::lrint(steps));
    }
}

}  // namespace

uint32_t TAV_GMX_PVT_de_query_memory() { return bytes_for<Enhancer>(); }

// The state is built in the caller's memory, which must have the size reported by the query and
// outlast the state.
Enhancer* TAV_GMX_PVT_de_init(uint32_t base_rate, void* memory) {
    Enhancer* state = make_in<Enhancer>(memory);
    const uint32_t bands = state->band_count = band_layout(base_rate).band_count;
    TAV_GMX_PVT_de_pow_smooth_init(&state->pow_smooth, base_rate);
    TAV_GMX_PVT_de_powmin_state_init(&state->powmin, base_rate);
    TAV_GMX_PVT_de_flux_state_init(&state->flux, base_rate);
    TAV_GMX_PVT_de_speech_init(&state->speech, base_rate, bands);
    std::fill_n(state->duck_input.begin(), bands, kInitialDuckingLevel);
    TAV_GMX_PVT_de_compr_state_init(&state->compressor, base_rate, bands);
    TAV_GMX_PVT_de_duck_state_init(&state->duck, base_rate, bands);
    // Has to come after the init of the ducking, which sets the amount to 1.
    TAV_GMX_PVT_de_duck_set_amount(&state->duck, 0.0f);
    TAV_GMX_PVT_de_stereo_init(&state->stereo, base_rate);
    TAV_GMX_PVT_de_hiss_init(&state->hiss);
    return state;
}

void TAV_GMX_PVT_de_clear(Enhancer* state) {
    const uint32_t bands = state->band_count;
    TAV_GMX_PVT_de_pow_smooth_clear(&state->pow_smooth);
    TAV_GMX_PVT_de_powmin_state_clear(&state->powmin);
    TAV_GMX_PVT_de_flux_state_clear(&state->flux);
    TAV_GMX_PVT_de_speech_clear(&state->speech, bands);
    // The same start as in init. This average belongs to the enhancer, so clearing the ducking
    // state does not reset it.
    std::fill_n(state->duck_input.begin(), bands, kInitialDuckingLevel);
    TAV_GMX_PVT_de_compr_state_clear(&state->compressor, bands);
    TAV_GMX_PVT_de_duck_state_clear(&state->duck, bands);
    TAV_GMX_PVT_de_stereo_clear(&state->stereo);
    TAV_GMX_PVT_de_hiss_init(&state->hiss);
}

void TAV_GMX_PVT_de_process(Enhancer* state, float ducking, int32_t amount, tav_gmx_pvt_log_gain level_offset,
                            const float* speech, const float* music, const tav_gmx_pvt_band_vector* levels,
                            const tav_gmx_pvt_band_vector* gains, tav_gmx_pvt_log_gain* gain_out,
                            tav_gmx_pvt_band_gain_accumulator* reported) {
    zero_spare_bands(*levels);
    zero_spare_bands(*gains);
    const bool amount_changed = TAV_GMX_PVT_de_compr_set_amount(&state->compressor, amount) != 0;
    TAV_GMX_PVT_de_duck_set_amount(&state->duck, ducking);

    const bool is_steered = speech != nullptr;
    const Analysis found = analyse(*state, *levels, level_offset, speech);
    GroupRows own_gains{};
    BandArray& boost = own_gains[kDialogueGroup];
    if (is_steered) {
        boost_steered(*state, found, speech, music, amount_changed, boost);
    } else {
        boost_legacy(*state, found, own_gains);
    }
    if (found.groups > 1) duck_other_groups(*state, found, own_gains);

    // With ducking on, amount 0 still gives its small boost, on purpose.
    std::fill_n(gain_out, found.bands, 0.0f);
    // Leaves after the analysis, compressor and ducking have run, so their averages and ramps are
    // up to date when a control is turned up. Until then gain_out is zero and the gains, levels
    // and report stay as they are.
    if (amount == 0 && ducking == 0.0f) return;
    add_to(*gains, found, own_gains);
    if (is_steered) {
        // Steered, the boost is handed out separately and the levels keep their values. Otherwise
        // gain_out stays zero and the levels are changed in place, so that they match the new
        // gains.
        std::copy_n(boost.begin(), found.bands, gain_out);
    } else {
        add_to(*levels, found, own_gains);
    }
    if (reported != nullptr) report(*reported, boost, found.bands);
}
