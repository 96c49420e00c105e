#include "dynamics/leveller/equalizer.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "signal/blend.h"

using namespace tav;

namespace {

using State = tav_gmx_pvt_ieq_state;

// A tenth more loudness in every band, which makes up for the cuts being quicker than the boosts.
constexpr float kMakeUpGain = 0.0015492858f;
// About the gain that a change of loudness comes to at listening levels.
constexpr float kDb16PerQuarterLoudness = 0.909375f * 16384;

// 1 at the top of the range that the tracker covers.
F4 linear_loudness(F4 quarter_loudness) {
    constexpr float kOrigin = 0.094178349f;
    constexpr float kBottom = -0.34364244f;
    constexpr float kTop = 0.16617185f;
    constexpr float kDoublingsPerUnit = 93.12005f;
    return fast_exp2((clamp(quarter_loudness - kOrigin, kBottom, kTop) - kTop) * kDoublingsPerUnit);
}

// Follows the loudness up quickly and down slowly, but not below the programme's usual loudness. Returns by band how
// far the loudness stood above the tracker.
BandArray track(State& state, const tav_gmx_pvt_ieq_params& params, const EqualizerInput& input,
                const tav_gmx_pvt_sone_buffer& sone) {
    float* tracked = state.tracked_loudness.data();
    BandArray levelled;
    const auto after_leveler = [](F4 loudness, F4 change) {
        return linear_loudness(loudness * kAccumulatorScale + change);
    };
    map_bands(levelled.data(), input.bands, after_leveler, sone.records[input.channels].specific,
              sone.accumulators[input.channels]);
    BandArray excess{};
    map_bands(excess.data(), input.bands, std::minus<F4>(), levelled.data(), tracked);

    const auto step = [release = params.tracker_release, agc_gain = input.agc_gain](F4 held, F4 now, F4 attack,
                                                                                    F4 usual) {
        const F4 floor = linear_loudness(usual * kAccumulatorScale + agc_gain * kAccumulatorScale);
        return select(held <= now, blend(attack, held, now), fast_max(floor, blend(release, held, now)));
    };
    map_bands(tracked, input.bands, step, tracked, levelled.data(), params.tracker_attack.data(),
              input.reference->specific);
    return excess;
}

// A band that swells is cut at once. One that fades is boosted only at the pace of the events, so that decays and
// pauses keep their timbre.
void smooth_gains(State& state, const tav_gmx_pvt_ieq_params& params, const EqualizerInput& input,
                  const BandArray& wanted, const BandArray& excess) {
    const auto step = [usual = input.adapt_weight, pace = input.release_weight](F4 held, F4 now, F4 rise, F4 release) {
        const Mask4 cuts_swell = (now < held) & (rise >= 0.0f);
        const Mask4 boosts_decay = (now > held) & (rise < 0.0f);
        const F4 weight =
            select(cuts_swell, 0.0f, select(boosts_decay, (release * pace + (1.0f - pace)) * usual, usual));
        return blend(weight, held, now);
    };
    float* gains = state.band_gain.data();
    map_bands(gains, input.bands, step, gains, wanted.data(), excess.data(), params.gain_release.data());
}

void apply_gains(const State& state, const tav_gmx_pvt_band_smoother& smoother, const EqualizerInput& input,
                 const tav_gmx_pvt_sone_buffer& sone, tav_gmx_pvt_band_gain_accumulator* reported) {
    BandArray gains;
    TAV_GMX_PVT_band_smoother_process(&smoother, state.band_gain.data(), input.bands, gains.data());
    const auto scaled = [amount = input.amount](F4 gain) { return (gain + kMakeUpGain) * amount; };
    map_bands(gains.data(), input.bands, scaled, gains.data());
    for (uint32_t slot = 0; slot <= input.channels; ++slot) {
        add_bands(sone.accumulators[slot], gains.data(), input.bands);
    }
    // The gain calculation reports these gains again, so the visualizer shows the equalizer at double weight.
    for (uint32_t b = 0; reported && b < input.bands; ++b) {
        (*reported)[b] += static_cast<int32_t>(std::floor(gains[b] * kDb16PerQuarterLoudness));
    }
}

}  // namespace

uint32_t TAV_GMX_PVT_intelligent_eq_query_memory(uint32_t /*bands*/) { return bytes_for<State>(); }

State* TAV_GMX_PVT_intelligent_eq_init(uint32_t /*bands*/, void* memory) { return make_in<State>(memory); }

void TAV_GMX_PVT_ieq_reset(State* state, uint32_t bands) {
    std::fill_n(state->tracked_loudness.begin(), bands, 0.0f);
    std::fill_n(state->band_gain.begin(), bands, 0.0f);
}

void TAV_GMX_PVT_intelligent_eq_process(State* state, const tav_gmx_pvt_ieq_params* params,
                                        const tav_gmx_pvt_band_smoother* smoother, const EqualizerInput* input,
                                        const tav_gmx_pvt_sone_buffer* sone,
                                        tav_gmx_pvt_band_gain_accumulator* reported) {
    const uint32_t bands = input->bands;
    if (input->program_change) TAV_GMX_PVT_ieq_reset(state, bands);
    const BandArray excess = track(*state, *params, *input, *sone);

    BandArray shares;
    float total;
    TAV_GMX_PVT_ieq_calc_loudness(shares.data(), &total, state->tracked_loudness.data(), bands);
    if (total <= 0.0f || input->preset->total <= 0.0f) return;

    BandArray wanted;
    const auto to_target = [total, scale = kAccumulatorScale * input->steering_weight * kLoudnessDoubling](
                               F4 target, F4 share) { return fast_log2(target * total / share) * scale; };
    map_bands(wanted.data(), bands, to_target, input->preset->targets.data(), shares.data());
    if (input->program_change || input->preset_changed) {
        std::copy_n(wanted.begin(), bands, state->band_gain.begin());
    } else {
        smooth_gains(*state, *params, *input, wanted, excess);
    }
    if (input->enable) apply_gains(*state, *smoother, *input, *sone, reported);
}
