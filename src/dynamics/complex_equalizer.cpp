/*
 * Multiplies hybrid bins in place by complex gains, one set per channel. A request only stores a
 * tuning and reports whether it differs; the control update, when the dirty flag is set, turns it
 * into the float gains and band means that the audio side reads. The request does not set that
 * flag itself, so its caller has to. A channel is passed over when it has no coefficients, has no
 * entry in the parameters, or the equalizer is off.
 */
#include "dynamics/complex_equalizer.h"

#include <algorithm>

#include "base/arena.h"
#include "base/numbers.h"
#include "dsp/complex_math.h"

namespace tav {
namespace {

using Equalizer = tav_gmx_pvt_complex_equalizer_params;

// Keeps 4^headroom, and the powers that it scales, within the range of a float.
constexpr int32_t kMaxHeadroom = 30;

Equalizer* lay_out(Arena& arena, uint32_t channel_count) {
    Equalizer* params = arena.make<Equalizer>();
    auto* channels = arena.make<ComplexEqualizerChannel>(channel_count);
    if (params) params->channels = {channels, channel_count};
    return params;
}

// A band of zeros reads -8 dB, not silence: that is what the fast logarithm makes of 0.
tav_gmx_pvt_log_gain mean_power_gain(std::span<const vmr_complex> gains, int32_t headroom) {
    double real_sum = 0;
    double imaginary_sum = 0;
    for (const vmr_complex gain : gains) {
        real_sum += double{gain.re} * double{gain.re};
        imaginary_sum += double{gain.im} * double{gain.im};
    }
    // Headroom scales amplitude, so it counts twice in power. Real gains of 0.5 with a headroom of
    // 1 give 0.25 * 4 = 1, a level change of about 0 dB.
    const float total = static_cast<float>(real_sum + imaginary_sum) * power_of_two(2 * headroom);
    return fast_log2(static_cast<float>(1.0 / static_cast<double>(gains.size())) * total) * kLogPowerDoubling;
}

// Turns the requested tuning into the one in force. Without coefficients it returns early and
// leaves the old gains and band gains standing, so is_active must be tested before they are used.
// The stored gains leave the headroom out, and equalize multiplies it in; the band gains already
// include it.
void commit_channel(ComplexEqualizerChannel& channel, uint32_t band_count, const uint32_t* band_ends) {
    const ComplexEqualizerChannel::Tuning& tuning = channel.requested;
    channel.is_active = tuning.has_coefs;
    channel.headroom = tuning.has_coefs ? tuning.headroom : 0;
    if (!channel.is_active) return;
    for (uint32_t bin = 0; bin < kBins; ++bin) {
        channel.gains[bin] = {from_q15(tuning.q15_coefs[2 * bin]), from_q15(tuning.q15_coefs[2 * bin + 1])};
    }
    for (uint32_t band = 0; band < band_count; ++band) {
        // The ends are exclusive, and a band needs at least one bin because the mean divides by
        // their number.
        const std::span<const vmr_complex> bins(&channel.gains[band_start(band_ends, band)],
                                                &channel.gains[band_ends[band]]);
        channel.band_gains[band] = mean_power_gain(bins, channel.headroom);
    }
}

// Runs over whole rows, a vector of bins at a time. Entries from kBins on are not written by
// commit_channel and keep a gain of zero, so padding there is zeroed too.
void equalize(const ComplexEqualizerChannel& equalizer, vmr_complex* const* rows, uint32_t slots) {
    const F4 scale = power_of_two(equalizer.headroom);
    for (uint32_t bin = 0; bin < kRowBins; bin += kLanes) {
        const Complex4 gain = Complex4::load(&equalizer.gains[bin]) * scale;
        for (uint32_t slot = 0; slot < slots; ++slot) (Complex4::load(rows[slot] + bin) * gain).store(rows[slot] + bin);
    }
}

}  // namespace

// Stores what is asked for each channel without touching the gains in use. Both arrays need an
// entry per channel, though a block may be null.
bool request_complex_equalizer_tuning(Equalizer& params, const int32_t* headrooms, const int32_t* const* q15_blocks) {
    bool changed = false;
    for (size_t channel = 0; channel < params.channels.size(); ++channel) {
        ComplexEqualizerChannel::Tuning tuning = {std::clamp(headrooms[channel], -kMaxHeadroom, kMaxHeadroom),
                                                  q15_blocks[channel] != nullptr};
        if (tuning.has_coefs) std::copy_n(q15_blocks[channel], tuning.q15_coefs.size(), tuning.q15_coefs.begin());
        // Compares after clamping, so a headroom of 40 following one of 30 is no change. A new
        // headroom counts as a change even without coefficients, although the commit then puts 0
        // in force.
        changed |= tuning != params.channels[channel].requested;
        params.channels[channel].requested = tuning;
    }
    return changed;
}

const ComplexEqualizerChannel* active_equalizer(const Equalizer& params, uint32_t channel) {
    const bool is_active =
        params.enable.active && channel < params.channels.size() && params.channels[channel].is_active;
    return is_active ? &params.channels[channel] : nullptr;
}

void apply_complex_equalizer(const Equalizer& params, const tav_gmx_pvt_cqmf_block& block) {
    for (uint32_t channel = 0; channel < block.clvec.channels; ++channel) {
        const ComplexEqualizerChannel* equalizer = active_equalizer(params, channel);
        if (equalizer && !block.is_silent(channel)) equalize(*equalizer, block.clvec.data[channel], block.clvec.slots);
    }
}

}  // namespace tav

using namespace tav;

uint32_t tav_gmx_pvt_complex_equalizer_param_query_memory(uint32_t channels) { return bytes_for(lay_out, channels); }

Equalizer* tav_gmx_pvt_complex_equalizer_param_init(uint32_t channels, void* memory) {
    Arena arena(memory);
    return lay_out(arena, channels);
}

void tav_gmx_pvt_complex_equalizer_update_control(Equalizer* params, uint32_t channels, uint32_t band_count,
                                                  const uint32_t* band_ends) {
    if (!params->dirty) return;
    // Cleared for all channels at once: a request for a channel beyond `channels` stays pending
    // until the flag is set again. New band ends likewise take effect only with the flag.
    params->dirty = false;
    params->enable.commit();
    for (ComplexEqualizerChannel& channel : params->channels.first(channels)) {
        commit_channel(channel, band_count, band_ends);
    }
}
