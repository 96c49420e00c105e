/*
 * Turns a block of hybrid bins into output samples and keeps the peaks under the ceiling. The
 * process call scales the block's rows, joins the high band to the low bins, runs the hybrid
 * synthesis in place and feeds the result to the filterbank slot by slot. Hearing protection and
 * the two limiters then work on the finished samples, also in place. The modules and the state
 * share one block of the caller's memory, cut up by lay_out, which serves the size query and the
 * opening alike so that the two agree. Process must see the same coefficients that init saw.
 */
#include "core/end_chain.h"

#include <algorithm>
#include <array>

#include "base/arena.h"
#include "core/row_table.h"
#include "signal/rows.h"

using namespace tav;

namespace {

using State = tav_gmx_pvt_end_chain_state;

// Full scale is 20.02 dB down here. The limiter holds that level and then boosts by 256 x kLimiterBoost.
constexpr float kLimiterCeiling = 0.09975314f;
// 256 x 0.039154053 is 10.0234, and 0.09975314 x 10.0234 is 0.9999, so a signal held at the
// ceiling comes out just under full scale. Change one of the two constants and the other has to
// follow.
constexpr float kLimiterBoost = 0.039154053f;
// This is -130 dB. It keeps a gain of zero away from the logarithm in run_limiter.
constexpr float kLowestLimiterGain = 3.1622776e-7f;

// Hearing protection measures the same 20.02 dB up: by this scale, and by the shift once in the level and once in the
// target.
constexpr float kProtectionScale = 0.62648404f;
// A shift of 2 is a factor of 4. Counted twice it gives 16, and 16 x 0.62648404 is 10.0237, or
// 20.02 dB.
constexpr int32_t kProtectionShift = 2;

// Where the state and the memory of its modules lie in the caller's block.
struct Layout {
    State* state;
    void* hybrid;
    void* filterbank;
    void* hearing_protection;
    void* main_limiter;
    void* woofer_limiter;
};

// The braces evaluate from left to right, so the order of the members is the order in memory and
// the state comes first. Sizes depend only on the coefficients and the channel count; the query
// and init must be given the same ones. The main limiter has room for all channels, because a
// block without a woofer sends them all there.
Layout lay_out(Arena& arena, const tav_gmx_pvt_coefs& coefs, uint32_t channels) {
    const uint32_t bands = coefs.bands();
    const tav_gmx_pvt_hybrid_config hybrid = {channels, kHybridMode844, bands};
    return {arena.make<State>(),
            arena.take_bytes(TAV_GMX_PVT_hybrid_filter_synthesis_query_memory(&hybrid)),
            arena.take_bytes(TAV_GMX_PVT_mfb_rcp10km_syn_query_mem(channels, 0, bands)),
            arena.take_bytes(TAV_GMX_PVT_hearing_protection_query_memory(coefs.sample_rate, coefs.block_length)),
            arena.take_bytes(TAV_GMX_PVT_zvlim_query_memory(channels, nullptr, nullptr, bands)),
            arena.take_bytes(TAV_GMX_PVT_zvlim_query_memory(1, nullptr, nullptr, bands))};
}

// Reads max_channels and both memory pointers from the state, so these must be set before. It can
// run again on the same memory, which is how the filters are reset.
void open_filters(State& state, uint32_t bands) {
    const tav_gmx_pvt_hybrid_config hybrid = {state.max_channels, kHybridMode844, bands};
    state.hybrid_synthesis = TAV_GMX_PVT_hybrid_filter_synthesis_init(&hybrid, state.hybrid_memory);
    state.filterbank = TAV_GMX_PVT_mfb_rcp10km_syn_init(state.max_channels, 0, bands, state.filterbank_memory);
}

// It looks one slot ahead.
tav_gmx_pvt_zvlim_state* open_limiter(void* memory, uint32_t channels, const tav_gmx_pvt_coefs& coefs) {
    // The opening channel count is the most this limiter can be given; assign_channels later sets
    // the number in use. The peak set here is replaced in run_limiter with each block's own.
    tav_gmx_pvt_zvlim_state* limiter = TAV_GMX_PVT_zvlim_init(channels, coefs.bands(), memory, nullptr);
    TAV_GMX_PVT_zvlim_set_enable(limiter, 1);
    TAV_GMX_PVT_zvlim_set_block_size(limiter, coefs.bands());
    TAV_GMX_PVT_zvlim_set_sample_rate(limiter, coefs.sample_rate);
    TAV_GMX_PVT_zvlim_set_peak(limiter, kLimiterCeiling);
    TAV_GMX_PVT_zvlim_set_boost(limiter, kLimiterBoost, kLimiterBoost);
    return limiter;
}

// The gain is logarithmic, so 0 means a factor of 1 and the rows can stay as they are. The high
// band may have fewer channels than the low bins, hence the check before it is scaled.
void apply_gain(const tav_gmx_pvt_cqmf_block& block, tav_gmx_pvt_log_gain gain) {
    if (gain == 0.0f) return;
    const float factor = linear_from_log_gain(gain);
    for (uint32_t channel = 0; channel < block.clvec.channels; ++channel) {
        if (block.is_silent(channel)) continue;
        scale_channel(block.clvec, channel, factor);
        if (block.high_band != nullptr && channel < block.high_band->channels) {
            scale_channel(*block.high_band, channel, factor);
        }
    }
}

// Builds full-width rows without moving the high band: the view starts kBins earlier, in the room
// in front of each high row, and the low bins are copied there. The row table is the caller's, so
// the view can be used after the return.
clvec_buffer join_bands(const clvec_buffer& low, const clvec_buffer& high, RowTable& table) {
    clvec_buffer whole = table.shifted_view(high, -static_cast<int32_t>(kBins));
    whole.channels = low.channels;
    for (uint32_t channel = 0; channel < low.channels; ++channel) {
        copy_channel(whole, channel, low, channel);
        // The view spans all low channels, so a channel without a high band needs zeros there, or
        // the synthesis would read whatever its row last held.
        if (channel >= high.channels) zero_channel(high, channel);
    }
    return whole;
}

// The hybrid synthesis overwrites the rows with filterbank bands, which the loop then turns into
// samples one slot at a time. Slot 2, for instance, lands 2 x state.bands samples into each output
// channel.
void synthesise(State& state, const tav_gmx_pvt_coefs& coefs, const tav_gmx_pvt_cqmf_block& block, bool legacy,
                tav_gmx_pvt_sample_block& out, void* scratch) {
    RowTable table;
    clvec_buffer rows = block.high_band != nullptr ? join_bands(block.clvec, *block.high_band, table) : block.clvec;
    TAV_GMX_PVT_hybrid_filter_synthesis_process(state.hybrid_synthesis, &rows, kSlots);

    out.channels = rows.channels;
    out.length = coefs.block_length;
    const auto filterbank =
        legacy ? TAV_GMX_PVT_mfb_rcp10km_syn_process_legacy_extra_latency : TAV_GMX_PVT_mfb_rcp10km_syn_process_even_0;
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        std::array<const vmr_complex*, kMaxChannels> bands{};
        std::array<float*, kMaxChannels> samples{};
        for (uint32_t channel = 0; channel < rows.channels; ++channel) {
            bands[channel] = rows.data[channel][slot];
            samples[channel] = out.data[channel] + slot * state.bands;
        }
        // The filterbank takes a list of slots, each a list of channels. With one slot per call,
        // the address of a single pointer serves as that list.
        const vmr_complex* const* slot_in = bands.data();
        float* const* slot_out = samples.data();
        filterbank(state.filterbank, coefs.mfb_prototype, coefs.mfb_twiddles, scratch, rows.channels, 1, state.bands,
                   &slot_out, &slot_in);
    }
}

// Any change starts the measurement afresh.
void follow_settings(tav_gmx_pvt_hearing_protection_state* module, const HearingProtectionSettings& settings) {
    // The module's own values are the record of what was last set. Comparing first matters because
    // the reset below would otherwise restart the averaging on every block.
    if (TAV_GMX_PVT_hearing_protection_get_rms_avg_time_win_len(module) == settings.window &&
        TAV_GMX_PVT_hearing_protection_get_rms_attenuation_attack_time(module) == settings.attack &&
        TAV_GMX_PVT_hearing_protection_get_rms_attenuation_release_time(module) == settings.release &&
        TAV_GMX_PVT_hearing_protection_get_rms_attenuation_target(module) == settings.target) {
        return;
    }
    TAV_GMX_PVT_hearing_protection_set_rms_avg_time_win_len(module, settings.window);
    TAV_GMX_PVT_hearing_protection_set_rms_attenuation_attack_time(module, settings.attack);
    TAV_GMX_PVT_hearing_protection_set_rms_attenuation_release_time(module, settings.release);
    TAV_GMX_PVT_hearing_protection_set_rms_attenuation_target(module, settings.target, kProtectionShift);
    TAV_GMX_PVT_hearing_protection_reset_state(module);
}

// The enable flag is set before either early return, because the limiter gain query reads it back
// from the module. Only stereo output is processed; with other layouts the samples pass unchanged.
void protect_hearing(tav_gmx_pvt_hearing_protection_state* module, const HearingProtectionSettings& settings,
                     const tav_gmx_pvt_sample_block& out) {
    TAV_GMX_PVT_hearing_protection_set_enable(module, settings.enable);
    if (settings.enable == 0 || out.channels != channel_count(kStereo)) return;
    follow_settings(module, settings);
    TAV_GMX_PVT_hearing_protection_process(module, kProtectionScale, kProtectionShift, out.data, out.data);
}

// A limiter's delay line is kept by position in its list of channels, so a new list starts both afresh.
void assign_channels(State& state, bool has_woofer, uint32_t woofer_channel) {
    // Six channels with a woofer give five to the main limiter and one to the other; without a
    // woofer it is six and none. The index is compared too: a woofer that moves from channel 3 to
    // 4 leaves both counts alone but shifts the main list.
    const uint32_t woofer_count = has_woofer ? 1 : 0;
    const uint32_t main_count = state.channels - woofer_count;
    if (TAV_GMX_PVT_zvlim_get_num_channels(state.main_limiter) == main_count &&
        TAV_GMX_PVT_zvlim_get_num_channels(state.woofer_limiter) == woofer_count &&
        state.woofer_channel == woofer_channel) {
        return;
    }
    TAV_GMX_PVT_zvlim_set_num_channels(state.main_limiter, main_count);
    TAV_GMX_PVT_zvlim_set_num_channels(state.woofer_limiter, woofer_count);
    TAV_GMX_PVT_zvlim_clear(&state);
    state.woofer_channel = woofer_channel;
}

// Limits one block of the limiter's channels in place and returns its lowest gain.
tav_gmx_pvt_log_gain run_limiter(tav_gmx_pvt_zvlim_state* limiter, std::array<float*, kMaxChannels> rows,
                                 uint32_t slot_length, float peak) {
    // With no channels the limiter is not run and reports 0, which is no reduction. That is the
    // woofer limiter's case when there is no woofer.
    const uint32_t channels = TAV_GMX_PVT_zvlim_get_num_channels(limiter);
    if (channels == 0) return 0.0f;
    TAV_GMX_PVT_zvlim_set_peak(limiter, peak * kLimiterCeiling);
    float lowest = 1.0f;
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        TAV_GMX_PVT_zvlim_process(limiter, rows.data(), rows.data(), 1, 1);
        lowest = std::min(lowest, TAV_GMX_PVT_zvlim_get_limiter_gain(limiter));
        // The row pointers arrive by value, so stepping them to the next slot leaves the caller's
        // list alone.
        for (uint32_t channel = 0; channel < channels; ++channel) rows[channel] += slot_length;
    }
    // Slot gains of 1, 0.5 and 0.8 report the log gain of 0.5. The result is held at 0 or below.
    return std::min(0.0f, log_gain_from_linear(std::max(lowest, kLowestLimiterGain)));
}

void limit_peaks(State& state, const tav_gmx_pvt_sample_block& out, bool has_woofer, uint32_t woofer_channel,
                 float peak) {
    assign_channels(state, has_woofer, woofer_channel);
    float* woofer_row = has_woofer ? out.data[woofer_channel] : nullptr;
    std::array<float*, kMaxChannels> main_rows{};
    // Copies every row but the woofer's, in order, which matches the count that assign_channels
    // gave the main limiter. Without a woofer the value to drop is null, so the rows of the output
    // all stay.
    std::remove_copy(out.data, out.data + out.channels, main_rows.begin(), woofer_row);
    state.limiter_gain = run_limiter(state.main_limiter, main_rows, state.bands, peak);
    state.woofer_limiter_gain = run_limiter(state.woofer_limiter, {woofer_row}, state.bands, peak);
}

}  // namespace

uint32_t TAV_GMX_PVT_tav_gmx_end_chain_query_memory(const tav_gmx_pvt_coefs* coefs, uint32_t channels) {
    return bytes_for(lay_out, *coefs, channels);
}

uint32_t TAV_GMX_PVT_tav_gmx_end_chain_query_scratch(const tav_gmx_pvt_coefs* coefs) {
    return TAV_GMX_PVT_mfb_rcp10km_syn_query_scratch(0, 0, coefs->bands());
}

State* TAV_GMX_PVT_tav_gmx_end_chain_init(void* memory, uint32_t channels, const tav_gmx_pvt_coefs* coefs) {
    Arena arena(memory);
    const Layout layout = lay_out(arena, *coefs, channels);
    State& state = *layout.state;
    // The fields up to the filterbank memory come first because open_filters reads them. The
    // channel count stays 0, which tells process that no block has run yet.
    state.max_channels = channels;
    state.bands = coefs->bands();
    state.hybrid_memory = layout.hybrid;
    state.filterbank_memory = layout.filterbank;
    open_filters(state, state.bands);
    state.hearing_protection =
        TAV_GMX_PVT_hearing_protection_init(layout.hearing_protection, coefs->sample_rate, coefs->block_length);
    state.main_limiter = open_limiter(layout.main_limiter, channels, *coefs);
    state.woofer_limiter = open_limiter(layout.woofer_limiter, 1, *coefs);
    return &state;
}

// Also the first half of a filter reset, so it leaves the memory pointers in place for
// open_filters.
void TAV_GMX_PVT_tav_gmx_end_chain_close(State* state) {
    TAV_GMX_PVT_hybrid_filter_synthesis_close(state->hybrid_synthesis);
}

void TAV_GMX_PVT_tav_gmx_end_chain_process(State* state, const tav_gmx_pvt_coefs* coefs, tav_gmx_pvt_cqmf_block* block,
                                           tav_gmx_pvt_sample_block* out, tav_gmx_pvt_log_gain output_gain,
                                           int32_t legacy, int32_t woofer, uint32_t woofer_channel, float limiter_peak,
                                           const HearingProtectionSettings* hearing_protection, void* scratch) {
    // The order matters: the gain has to reach the bins before the synthesis consumes them, and
    // the limiters come last so that nothing raises a peak after them.
    apply_gain(*block, output_gain);
    // Filter history belongs to the old channel layout, so a new count reopens the filters. On the
    // first block the count is still 0 and the filters are fresh.
    if (state->channels != block->clvec.channels && state->channels != 0) {
        TAV_GMX_PVT_reset_filters(state, state->bands);
    }
    // Must be stored before limit_peaks, which divides this count between the limiters.
    state->channels = block->clvec.channels;
    synthesise(*state, *coefs, *block, legacy != 0, *out, scratch);
    protect_hearing(state->hearing_protection, *hearing_protection, *out);
    // A woofer index beyond the block's channels counts as no woofer, so the main limiter takes
    // every channel.
    limit_peaks(*state, *out, woofer != 0 && woofer_channel < state->channels, woofer_channel, limiter_peak);
}

// The limiter still runs and its gain stays in the state; only the report is held at 0.
tav_gmx_pvt_log_gain TAV_GMX_PVT_tav_gmx_end_chain_get_limiter_gain(const State* state) {
    return TAV_GMX_PVT_hearing_protection_get_enable(state->hearing_protection) != 0 ? 0.0f : state->limiter_gain;
}

tav_gmx_pvt_log_gain tav_gmx_end_chain_get_woofer_limiter_gain(const State* state) {
    return state->woofer_limiter_gain;
}

// `bands` has to fit the memory laid out at init. Both calls here pass the state's own count, by
// which synthesise also steps through the output.
void TAV_GMX_PVT_reset_filters(State* state, uint32_t bands) {
    TAV_GMX_PVT_tav_gmx_end_chain_close(state);
    open_filters(*state, bands);
}

void TAV_GMX_PVT_zvlim_clear(State* state) {
    TAV_GMX_PVT_zvlim_reset_state(state->main_limiter);
    TAV_GMX_PVT_zvlim_reset_state(state->woofer_limiter);
    // The reported gains go back to 0 with the limiters, so a query before the next block does not
    // return an old reduction.
    state->limiter_gain = state->woofer_limiter_gain = 0.0f;
}

void TAV_GMX_PVT_hearing_protection_clear(State* state) {
    TAV_GMX_PVT_hearing_protection_reset_state(state->hearing_protection);
}

void tav::clear_end_chain(State& state) {
    TAV_GMX_PVT_reset_filters(&state, state.bands);
    TAV_GMX_PVT_zvlim_clear(&state);
    TAV_GMX_PVT_hearing_protection_clear(&state);
}
