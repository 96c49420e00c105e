/*
 * Takes integer band records through clamping and conversion to log-unit curves with per-block
 * weights, then applies them to the lowest bands. Configuring only stores values and counts
 * changes; the conversion runs when `dirty` is set, which is left to the caller. For each block,
 * the lowest gain on the curve among the channels is smoothed, joined by the make-up gain and
 * added to levels and gains alike. The smoothed gains are the only state kept between blocks.
 */
#include "dynamics/bass/bass_compressor.h"

#include <algorithm>
#include <utility>

#include "base/arena.h"
#include "base/numbers.h"
#include "dsp/power_of_half.h"
#include "signal/blend.h"

namespace tav {
namespace {

using Band = tav_gmx_mbdrc_band;
using Coefs = tav_gmx_pvt_mbdrc_band_coefs;

constexpr tav_gmx_db16 kHighestGain = db16_from_db(30);
constexpr int32_t kLongestMs = 1000;

// A member pointer with its range, so that one loop can clamp and compare all fields of a record.
struct Field {
    int32_t Band::*member;
    int32_t low;
    int32_t high;
};

constexpr Field kFields[] = {
    {&Band::enable, 0, 1},
    {&Band::low_threshold, kDb16Silence, 0},
    {&Band::low_gain, kDb16Silence, kHighestGain},
    {&Band::null_low, kDb16Silence, 0},
    {&Band::null_high, kDb16Silence, 0},
    {&Band::high_threshold, kDb16Silence, 0},
    {&Band::high_gain, kDb16Silence, kHighestGain},
    {&Band::attack, 1, kLongestMs},
    {&Band::release, 1, kLongestMs},
    {&Band::makeup_gain, kDb16Silence, kHighestGain},
};

// Equal neighbours are allowed: they shrink a ramp or the zone without gain to nothing.
bool is_in_order(const Band& band) {
    return band.low_threshold <= band.null_low && band.null_low <= band.null_high &&
           band.null_high <= band.high_threshold;
}

// 0.5^(block period / half-life). The table serves exponents below 1, so a longer period is split into equal steps.
float weight_per_block(int32_t half_life_ms, uint32_t base_rate) {
    const float half_life = half_life_ms >= kLongestMs ? 1.0f : static_cast<float>(std::max(half_life_ms, 1)) * 0.001f;
    float step = for_base_rate(base_rate, 0.008f, 0.0058049886f, 0.0053333333f);
    int32_t steps = 1;
    // A half-life of 1 ms against a block of 5.33 ms halves the step three times, to 0.667 ms, and
    // makes eight steps. Each weighs about 0.63, and 0.63 to the eighth is about 0.025, the same
    // as 0.5^5.33.
    for (; half_life <= step; steps *= 2) step *= 0.5f;
    // The step is now shorter than the half-life; the cap keeps the argument below one even if the
    // quotient rounds up.
    const float per_step = VMR_Lpow05I16(std::min(static_cast<int32_t>(step / half_life * kQ15One), kQ15One - 1));
    float weight = per_step;
    while (--steps > 0) weight *= per_step;
    return weight;
}

// A ramp of no width is never reached, so neither division can be by zero.
tav_gmx_pvt_log_gain curve(const Coefs& band, tav_gmx_pvt_log_gain level) {
    if (level <= band.low_threshold) return band.low_gain;
    // With +6 dB up to -60 dB and no gain from -40 dB, a level of -50 dB gets 6 / 20 * 10 = 3 dB.
    if (level < band.null_low) return band.low_gain / (band.null_low - band.low_threshold) * (band.null_low - level);
    if (level < band.null_high) return 0.0f;
    if (level >= band.high_threshold) return band.high_gain;
    // The mirror image: with no gain up to -20 dB and -8 dB from -10 dB, a level of -15 dB gets -4
    // dB.
    return band.high_gain / (band.high_threshold - band.null_high) * (level - band.null_high);
}

}  // namespace
}  // namespace tav

using namespace tav;

void tav_pvt_bass_mbdrc_param_init(tav_gmx_pvt_bass_mbdrc_params* params) {
    *params = {};
    // One is also the shortest time that configuring accepts. `dirty` starts out true, so the
    // first update converts these defaults.
    for (Band& band : params->requested) band.enable = band.attack = band.release = 1;
}

uint32_t tav_pvt_bass_mbdrc_configure(tav_gmx_pvt_bass_mbdrc_params* params, const Band* const* bands) {
    uint32_t changes = 0;
    for (uint32_t band = 0; band < kBassCompressorBands; ++band) {
        // The order is checked on the raw values. It survives the clamping because all four levels
        // share one range.
        if (!is_in_order(*bands[band])) continue;
        for (const Field& field : kFields) {
            const int32_t value = std::clamp(bands[band]->*field.member, field.low, field.high);
            // Compares after clamping, so sending the same out-of-range value again counts as no
            // change.
            changes += std::exchange(params->requested[band].*field.member, value) != value;
        }
    }
    return changes;
}

void tav_pvt_bass_mbdrc_update_control(tav_gmx_pvt_bass_mbdrc_params* params, uint32_t base_rate) {
    if (!std::exchange(params->dirty, false)) return;
    for (uint32_t band = 0; band < kBassCompressorBands; ++band) {
        tav_gmx_bass_mbdrc_convert_params(&params->requested[band], &params->coefs[band], base_rate);
    }
}

void tav_gmx_bass_mbdrc_convert_params(const Band* band, Coefs* coefs, uint32_t base_rate) {
    *coefs = {.enable = band->enable,
              .low_threshold = log_gain_from_db16(band->low_threshold),
              .low_gain = log_gain_from_db16(band->low_gain),
              .null_low = log_gain_from_db16(band->null_low),
              .null_high = log_gain_from_db16(band->null_high),
              .high_threshold = log_gain_from_db16(band->high_threshold),
              .high_gain = log_gain_from_db16(band->high_gain),
              .attack = weight_per_block(band->attack, base_rate),
              .release = weight_per_block(band->release, base_rate),
              .makeup_gain = log_gain_from_db16(band->makeup_gain)};
}

uint32_t TAV_GMX_PVT_bass_mbdrc_query_memory() { return bytes_for<tav_gmx_pvt_bass_mbdrc_state>(); }

tav_gmx_pvt_bass_mbdrc_state* TAV_GMX_PVT_bass_mbdrc_init(void* memory) {
    return make_in<tav_gmx_pvt_bass_mbdrc_state>(memory);
}

void TAV_GMX_PVT_bass_mbdrc_process(const tav_gmx_pvt_band_vector* levels, const tav_gmx_pvt_band_vector* gains,
                                    const Coefs* const* coefs, tav_gmx_pvt_bass_mbdrc_state* state,
                                    tav_gmx_pvt_log_gain offset) {
    // Without channels the target would stay at its starting value of 1, and the smoothed gain
    // would climb towards it.
    if (levels->channels == 0) return;
    for (uint32_t band = 0; band < kBassCompressorBands; ++band) {
        const Coefs& tuning = *coefs[band];
        float target = 1.0f;
        for (uint32_t channel = 0; channel < levels->channels; ++channel) {
            target = std::min(target, curve(tuning, levels->rows[channel][band] - offset));
        }
        // A disabled band is smoothed too, so that it starts from a settled gain.
        float& smoothed = state->gains[band];
        // Attack applies whenever the gain has to fall, release when it rises or holds, whichever
        // ramp of the curve asks for it.
        const float weight = target < smoothed ? tuning.attack : tuning.release;
        smoothed = blend(weight, smoothed, target);
        if (!tuning.enable) continue;

        // The make-up joins after the smoothing, so a change to it takes effect at once.
        const float gain = std::clamp(smoothed + tuning.makeup_gain, -1.0f, 1.0f);
        for (uint32_t channel = 0; channel < levels->channels; ++channel) {
            // The offset was taken off only for the curve, so the stored level keeps its own
            // reference. The level is held within the range of the log unit; the summed gain is
            // not.
            levels->rows[channel][band] = std::clamp(levels->rows[channel][band] + gain, -1.0f, 1.0f);
            gains->rows[channel][band] += gain;
        }
    }
}
