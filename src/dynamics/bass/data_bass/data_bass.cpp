/*
 * Passes each block through a delay and, while a mode is on or fading out, adds harmonics to the
 * signal that waits there. The new block enters the ring first, the chain then reads its sources
 * from the ring and mixes its result back into it, and only then does the ring advance and hand
 * out the delayed block. A small fade machine in the state decides whether the chain runs, in
 * which mode and at what gain. The memory is described by two layout functions that serve both to
 * measure and to place it, so the two cannot disagree.
 */
#include "dynamics/bass/data_bass/data_bass.h"

#include <algorithm>

#include "dynamics/bass/data_bass/wet_path.h"

using namespace tav;

namespace {

using State = tav_gmx_pvt_data_bass_state;
using Coefs = tav_gmx_pvt_data_bass_coefs;

// A fade covers 60 dB in 65 blocks.
constexpr float kFadeKeep = 0.8988252f;
// Keep and step add up to 1, so a fade-in settles towards a gain of 1.
constexpr float kFadeStep = 0.10117477f;
constexpr float kFadedIn = 0.999f;
// The fades are exponential and would not arrive by themselves, so these limits end them:
// 0.8988252 to the power of 65 is about 0.00098, the first value below 0.001.
constexpr float kFadedOut = 0.001f;

struct Layout {
    State* state;
    tav_gmx_pvt_bass_delay_ring ring;
    DataBassChannel* wet;
    void* analysis_bank;
    void* nyquist;
};

Layout lay_out(Arena& arena, uint32_t channels) {
    // Braces evaluate their entries from left to right, so the blocks have the same order in every
    // run over the arena.
    return {arena.make<State>(), lay_out_delay_ring(arena, channels, kDataBassDelaySlots, kRowBins),
            arena.make<DataBassChannel>(channels, kRowAlignment),
            arena.take_bytes(TAV_GMX_PVT_mfb_rcp10km_ana_query_mem(channels, kSlots, kWetBands)),
            arena.take_bytes(TAV_GMX_PVT_nyquist_filters_844_query_memory(channels, kLowLatencySplitTaps))};
}

struct Work {
    vmr_complex* source;
    WetRows* rows;
    WetSlots* slots;
    void* filterbank_scratch;
};

Work lay_out_work(Arena& arena, uint32_t channels) {
    // `source` holds the slots of one bin only and is filled again for each band of each channel.
    return {arena.take<vmr_complex>(kSlots), arena.take<WetRows>(channels, kRowAlignment),
            arena.take<WetSlots>(channels),
            arena.take_bytes(TAV_GMX_PVT_mfb_rcp10km_ana_query_scratch(channels, kSlots, kWetBands))};
}

// A fade that interrupts another goes on from the gain reached.
void start_fade(State& state, int32_t mode) {
    const bool is_on = makes_harmonics(mode);
    // The very first block matches neither branch, so a stream that begins with a mode on starts
    // at full gain without a fade.
    if (is_on && state.active == WetActivity::kOff) {
        state.fade_state = WetFade::kIn;
        // A gain of 1 here means that nothing has faded yet. After a finished fade-out it is 0
        // already, and after an interrupted one, say at 0.4, it rises from 0.4.
        if (state.fade_gain == 1.0f) state.fade_gain = 0.0f;
    } else if (!is_on && state.active == WetActivity::kOn) {
        state.fade_state = WetFade::kOut;
        if (state.fade_gain == 0.0f) state.fade_gain = 1.0f;
    }
    state.active = is_on ? WetActivity::kOn : WetActivity::kOff;
    if (is_on) state.last_mode = mode;
}

// True when a fade-out has ended.
bool step_fade(State& state) {
    const auto finish_at = [&](float gain) {
        state.fade_state = WetFade::kNone;
        state.fade_gain = gain;
    };
    if (state.fade_state == WetFade::kIn) {
        // From 0 the gain goes to 0.101, then to 0.192.
        state.fade_gain = state.fade_gain * kFadeKeep + kFadeStep;
        if (state.fade_gain >= kFadedIn) finish_at(1.0f);
    } else if (state.fade_state == WetFade::kOut) {
        state.fade_gain *= kFadeKeep;
        if (state.fade_gain <= kFadedOut) {
            finish_at(0.0f);
            return true;
        }
    }
    return false;
}

void clear_filterbank(State& state, uint32_t channel) {
    TAV_GMX_PVT_mfb_rcp10km_ana_reset_channel(state.analysis_bank, kWetBands, channel);
    TAV_GMX_PVT_nyquist_filters_844_reset_channel(state.nyquist, kLowLatencySplitTaps, channel);
}

void add_harmonics(State* state, const Coefs* coefs, int32_t mode, uint32_t channels, void* scratch) {
    // The work area is laid out anew for each block, so nothing in it lasts from one block to the
    // next.
    Arena arena(scratch);
    const Work work = lay_out_work(arena, channels);
    TAV_GMX_PVT_data_bass_subqmf_synthesis(state, coefs, channels, kSlots, work.source, work.rows, nullptr);
    // Leaves the sum of all bands in row 0 of each channel, which the compressor and the analysis
    // then take.
    TAV_GMX_PVT_data_bass_harmonic_generate(state, coefs, channels, mode, work.rows);
    if (coefs->comp_enable) TAV_GMX_PVT_data_bass_dynamic_compressor(state, coefs, channels, work.rows);
    TAV_GMX_PVT_data_bass_subqmf_analysis(state, channels, kSlots, work.slots, work.rows, work.filterbank_scratch);
    TAV_GMX_PVT_data_bass_hybrid_ana(state, coefs, channels, kSlots, work.slots);
}

}  // namespace

uint32_t TAV_GMX_PVT_data_bass_query_memory(uint32_t channels) { return bytes_for(lay_out, channels); }

uint32_t TAV_GMX_PVT_data_bass_query_scratch(uint32_t channels) { return bytes_for(lay_out_work, channels); }

// `memory` must hold what the query gives for the same number of channels. The state lies inside
// it and keeps only a pointer to `coef_block`, so both must outlive the state.
State* TAV_GMX_PVT_data_bass_init(const tav_gmx_pvt_data_bass_coef_block* coef_block, uint32_t channels, void* memory) {
    Arena arena(memory);
    const Layout layout = lay_out(arena, channels);
    State& state = *layout.state;
    state.ring = layout.ring;
    state.wet = layout.wet;
    state.channels = channels;
    state.analysis_bank = TAV_GMX_PVT_mfb_rcp10km_ana_init(channels, kSlots, kWetBands, layout.analysis_bank);
    state.nyquist = TAV_GMX_PVT_nyquist_filters_844_init(layout.nyquist, channels, kLowLatencySplitTaps);
    state.coef_block = coef_block;
    return &state;
}

void TAV_GMX_PVT_data_bass_close(State*) {}

uint32_t TAV_GMX_PVT_data_bass_get_latency(uint32_t bands) { return kDataBassDelaySlots * bands; }

void TAV_GMX_PVT_data_bass_clear_db_processing_buf(State* state) {
    // A fresh channel has its envelopes at their resting value and not at zero.
    std::fill_n(state->wet, state->channels, DataBassChannel{});
    state->compressor_gain = 0.0f;
    state->analysis_position = state->band_position = 0;
}

void TAV_GMX_PVT_data_bass_clear_buffer(State* state) {
    TAV_GMX_PVT_data_bass_clear_db_processing_buf(state);
    state->ring.clear();
    for (uint32_t channel = 0; channel < state->channels; ++channel) clear_filterbank(*state, channel);
}

void TAV_GMX_PVT_data_bass_clear_delayline_buf(State* state, uint32_t first, uint32_t last) {
    // `last` is included here, while the ring takes an end that is not.
    state->ring.clear_channels(first, last + 1);
}

bool tav::is_making_harmonics(const State& state) {
    return state.active == WetActivity::kOn || state.fade_state == WetFade::kOut;
}

// The compressor's gain and the ring positions stay, because the other channels share them.
void tav::clear_data_bass_channels(State& state, uint32_t first, uint32_t last) {
    TAV_GMX_PVT_data_bass_clear_delayline_buf(&state, first, last);
    for (uint32_t channel = first; channel <= last; ++channel) {
        state.wet[channel] = {};
        clear_filterbank(state, channel);
    }
}

void TAV_GMX_PVT_data_bass_delayline_buf_attenuate(State* state, uint32_t first, uint32_t end, float gain) {
    state->ring.scale_channels(first, end, gain);
}

void TAV_GMX_PVT_data_bass_process(State* state, const Coefs* coefs, int32_t mode, const clvec_buffer* block,
                                   void* scratch) {
    // What is still under way carries the old shift, but the mix takes back the new one: going
    // from 2 to 4 would make it four times too loud.
    if (coefs->gain_shift != state->last_gain_shift || coefs->source_count != state->last_source_count) {
        TAV_GMX_PVT_data_bass_clear_buffer(state);
        state->last_gain_shift = coefs->gain_shift;
        state->last_source_count = coefs->source_count;
    }
    start_fade(*state, mode);
    // Switched off, the wet path starts afresh when it is switched on again; in silence it keeps what it had.
    if (step_fade(*state) && coefs->mode == kHarmonicsOff) TAV_GMX_PVT_data_bass_clear_db_processing_buf(state);
    // A fade-out still needs harmonics although `mode` is 0 by now, so it runs the last mode that
    // was on.
    const int32_t running_mode = state->fade_state == WetFade::kOut ? state->last_mode : mode;

    state->ring.write(*block);
    if (makes_harmonics(running_mode)) add_harmonics(state, coefs, running_mode, block->channels, scratch);
    state->ring.advance();
    state->ring.read(*block);
}
